// Engine: the UCI command interpreter and the console commands "eval", "bench", "usermove".
#include "engine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace {

const char* const testpos = "b4bN1/4p1p1/1Q1p2K1/q1np4/3p1Rnk/6pr/4Rppr/3N4 w - - 0 1";

// Book files, tried in this order.
const char* const book_paths[] = {
    "/usr/local/games/zindrel.files/Zindrel.bin",
    "/usr/games/zindrel.files/Zindrel.bin",
    "Zindrel.bin",
};

// The benchmark positions.
const char* const bench_positions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1",
    "r2q2k1/pp1rbppp/4pn2/2P5/1P3B2/6P1/P3QPBP/1R3RK1 w - - 0 1",
};

// The next word as an int: text that is no number reads as 0, values beyond int are clamped.
int read_int(std::istringstream& words) {
    // Reads the word as text first, so a missing word gives 0 and leaves the stream failed.
    // strtoll takes only the leading digits ("12x" gives 12, "abc" gives 0), and the clamp turns
    // "99999999999" into INT_MAX.
    std::string w;
    if (!(words >> w)) return 0;
    errno       = 0;
    long long v = std::strtoll(w.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// The next word as a truth value: only "true" is true.
bool read_bool(std::istringstream& words) {
    // The comparison is exact, so "True", "1" and a missing word all read as false.
    std::string w;
    words >> w;
    return w == "true";
}

} // namespace

// m_id is the low nine bits of the clock count, so it lies in 0..511; it names the debug log file
// that setoption opens.
Engine::Engine(Communicator& communicator, LogFile& uci_log)
    : m_communicator(communicator), m_fresh_table_guard(guard_fresh_table(m_tables)),
      m_position(m_tables), m_analysis(m_position, m_tables), m_book_hasher(m_tables),
      m_generator(m_tables),
      m_id(static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0x1FF)),
      m_uci_log(uci_log) {
    // The guard's threshold is lowered again once the members are built, so later clears of the
    // transposition table reach every bucket.
    m_tables.transposition_table.set_threshold(0);
    open_book();
    m_state = idle;
    m_position.newgame();
    m_analysis.init();
    m_analysis.set_id(m_id);
    // The search thread runs m_analysis by reference and is started last, after the position and
    // the analysis are initialised; the destructor must join it.
    m_search_thread = std::thread(std::ref(m_analysis));
}

Engine::~Engine() {
    // quit() is skipped when it has already run, so the search thread is told to stop only once;
    // the join then waits for it, because destroying a joinable std::thread terminates the
    // program.
    if (!m_quit) quit();
    if (m_search_thread.joinable()) m_search_thread.join();
}

// A new table is allocated zeroed; clearing its 128 MiB again only costs start-up time (seconds
// under emulation and sanitizers). The threshold keeps every bucket out of the first clear.
int Engine::guard_fresh_table(Tables& tables) {
    tables.transposition_table.set_threshold(INT_MAX);
    return 0;
}

void Engine::open_book() {
    // The first path whose open() does not throw wins. When none opens, m_book_available stays
    // false, and setoption can then never switch OwnBook on.
    for (const char* path : book_paths) {
        m_book.set_name(path);
        try {
            m_book.open();
            m_book_available = true;
            return;
        } catch (std::logic_error const&) {
        }
    }
    m_book_available = false;
}

void Engine::queue(std::string const& line) {
    m_communicator.to_interface(line);
}

void Engine::log(std::string const& line) {
    m_uci_log.write_line(line);
}

bool Engine::equal_options(std::string a, std::string b) {
    // The arguments are copies, so upper-casing them leaves the callers' strings alone; "hash"
    // matches "Hash".
    auto up = [](std::string& s) {
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    up(a);
    up(b);
    return a == b;
}

void Engine::set_action(char a) {
    // Code 1 starts the search thread's work and 2 stops it; any other value does nothing.
    if (a == 1)
        m_analysis.start();
    else if (a == 2)
        m_analysis.stop();
}

void Engine::from_console() {
    for (m_command = m_communicator.from_interface(); !m_command.empty();
         m_command = m_communicator.from_interface()) {
        // Commands are read until an empty one comes back. A false result ends the loop early, and
        // only go returns false, when it arrives during a search.
        if (!execute()) return;
    }
}

bool Engine::execute() {
    std::istringstream words(m_command);
    std::string word;
    words >> word;
    // A blank line is neither logged nor dispatched. An unknown first word is logged and then
    // ignored, still returning true.
    if (word.empty()) return true;
    log("engine <- " + m_command);
    if (word == "ucinewgame")
        ucinewgame();
    else if (word == "eval")
        eval();
    else if (word == "bench")
        bench();
    else if (word == "usermove")
        usermove(words);
    else if (word == "position")
        position();
    else if (word == "go")
        return go(words);
    else if (word == "ponderhit")
        ponderhit();
    else if (word == "setoption")
        setoption(words);
    else if (word == "isready")
        isready();
    else if (word == "stop")
        stop();
    else if (word == "quit")
        quit();
    return true;
}

bool Engine::busy(std::string const& word) {
    // Busy means a UCI search state is set or the search thread is still thinking; the command is
    // then reported on stderr and not run.
    if (m_state == idle && m_analysis.get_status() != SearchThread::thinking) return false;
    std::cerr << "Engine: \"" << word << "\" ignored while a search runs" << std::endl;
    return true;
}

Move Engine::matching_legal_move(Move const& m) {
    // A move read from text is matched on from, to and code against the generated legal moves, so
    // the caller gets the generator's full move; a Move with word 0 means no match.
    Move buffer[MoveList::capacity];
    MoveList list(buffer);
    m_generator.generate_moves(m_position, list);
    for (Move const& l : list)
        if (l.from() == m.from() && l.to() == m.to() && l.code() == m.code()) return l;
    return Move();
}

bool Engine::is_legal(Move const& m) {
    // A null move is refused before any moves are generated.
    return m.word() != 0 && matching_legal_move(m).word() != 0;
}

Move Engine::legal_move(std::string const& text) {
    Move m = matching_legal_move(m_position.convert_to_move(text));
    // Callers catch this logic_error, which carries the move text and the FEN.
    if (m.word() == 0)
        throw std::logic_error("Engine: illegal move " + text + " in " + m_position.fen());
    return m;
}

void Engine::ucinewgame() {
    if (busy("ucinewgame")) return;
    m_position.newgame();
    m_analysis.clear();
    m_analysis.init();
    // Clearing the remembered command makes the next position command do a full set-up.
    m_last_position.clear();
}

void Engine::eval() {
    if (busy("eval")) return;
    m_analysis.evaluation().init();
    m_analysis.static_eval();
    std::cout << m_analysis.evaluation().report() << std::flush;
}

void Engine::usermove(std::istringstream& words) {
    if (busy("usermove")) return;
    std::string text;
    words >> text;
    try {
        Move m = legal_move(text);
        m_position.make_move(m);
    } catch (std::logic_error const&) {
        // An illegal move leaves the position as it was and only prints it with the move text.
        std::cerr << m_position.fen() << "    move=" << text << std::endl;
        return;
    }
    m_analysis.init();
    m_analysis.reset();
    // The remembered command no longer describes the position.
    m_last_position.clear();
}

void Engine::position() {
    if (m_state != idle || m_analysis.get_status() != SearchThread::idle) {
        // A search still running, or one whose move was held back, is dropped without a move
        // and without the lines it has not sent yet.
        if (m_analysis.get_status() == SearchThread::thinking) set_action(2);
        discard_lines();
        m_state = idle;
        m_analysis.set_status(SearchThread::idle);
    }
    // Trailing spaces are cut so that the prefix comparison below matches the stored command
    // exactly.
    while (!m_command.empty() && std::isspace(static_cast<unsigned char>(m_command.back())))
        m_command.pop_back();

    std::vector<std::string> w;
    {
        std::istringstream in(m_command);
        for (std::string s; in >> s;) w.push_back(s);
    }
    // Set-up words, then the move list after "moves".
    std::string setup = w.size() > 1 ? w[1] : "";
    size_t i          = 2;
    std::string fen_text;
    if (setup == "fen") {
        // At most six FEN fields are joined with single spaces, stopping early at "moves"; a FEN
        // with fewer fields takes only those it has.
        for (int n = 0; n < 6 && i < w.size() && w[i] != "moves"; ++n, ++i)
            fen_text += (n ? " " : "") + w[i];
    }
    std::vector<std::string> moves;
    if (i < w.size() && w[i] == "moves") moves.assign(w.begin() + long(i) + 1, w.end());

    // The true position, restored when the set-up is refused.
    ChessPosition backup(m_position);
    // One move beyond the remembered command: make just that move.
    size_t cut = m_command.find_last_of(" \t");
    // The fast path applies when the command is the remembered one plus one more word. For
    // example, after "position startpos moves e2e4" is remembered, "position startpos moves e2e4
    // e7e5" makes only e7e5.
    if (!moves.empty() && !m_last_position.empty() && cut != std::string::npos &&
        m_command.substr(0, cut) == m_last_position) {
        try {
            Move m = legal_move(moves.back());
            m_position.make_move(m);
            m_last_position = m_command;
            m_analysis.init();
            m_analysis.reset();
            return;
        } catch (std::logic_error const&) {
            // not a legal move here: the full set-up below reports it
        }
    }

    try {
        // An unknown set-up word changes nothing here, so its moves are then played on the current
        // position.
        if (setup == "startpos")
            m_position.newgame();
        else if (setup == "testpos")
            m_position.fen(testpos);
        else if (setup == "fen")
            m_position.fen(fen_text);
    } catch (std::exception const& e) {
        // A set-up that cannot be read keeps the position and the remembered command.
        std::cerr << e.what() << std::endl;
        // The position is restored from the backup, and m_last_position keeps the old command.
        m_position = backup;
        m_analysis.init();
        m_analysis.reset();
        return;
    }
    m_last_position = m_command;
    // The moves up to the first one refused; the remembered command ends before it.
    for (size_t k = 0; k < moves.size(); ++k) {
        try {
            m_position.make_move(legal_move(moves[k]));
        } catch (std::logic_error const&) {
            m_last_position.clear();
            // The remembered command is rebuilt from words 0..i+k: "position", the set-up words,
            // "moves" and the k moves that were accepted, so a later command extending it can
            // still use the fast path.
            for (size_t j = 0; j < i + 1 + k; ++j) m_last_position += (j ? " " : "") + w[j];
            std::string line = "info string refused move " + moves[k] +
                               ", the position is set up to the move before it";
            log("engine -> " + line);
            queue(line);
            break;
        }
    }
    m_analysis.init();
    m_analysis.reset();
}

bool Engine::go(std::istringstream& words) {
    // After quit, go is ignored but the console loop goes on.
    if (m_quit) return true;
    if (m_state != idle || m_analysis.get_status() == SearchThread::thinking) {
        log("Error: received go while already thinking");
        return false;
    }
    m_analysis.set_status(SearchThread::idle);
    m_analysis.reset();
    bool white = m_position.stm() == 1;
    // These defaults (40 moves to go, depth 102, no node limit) hold unless the go words override
    // them.
    m_analysis.set_movestogo(40);
    m_analysis.set_depth(102);
    m_analysis.reset_max_nodes();

    // The book is asked only with OwnBook on and fewer than 25 history entries; a legal book move
    // is answered at once, without a search, and m_state stays idle.
    if (m_own_book && m_position.history().size() < 25) {
        m_book_hasher.init(&m_position);
        uint16_t code = m_book.get_move(m_book_hasher.hash());
        if (code != 0) {
            Move m = BKmove(code)(m_position);
            if (m.word() != 0 && is_legal(m)) {
                queue("bestmove " + m.algebraic(m_chess960));
                return true;
            }
        }
    }

    // The state is set before the words are read, so "infinite" or "ponder" can replace it.
    m_state    = thinking;
    bool timed = false;
    std::vector<Move> searchmoves;
    for (std::string key; words >> key;) {
        if (key == "wtime") {
            m_analysis.set_wtime(read_int(words));
            // The search counts as timed only when the clock of the side to move is given: White
            // to move with only btime stays untimed.
            timed |= white;
        } else if (key == "btime") {
            m_analysis.set_btime(read_int(words));
            timed |= !white;
        } else if (key == "winc") {
            m_analysis.set_winc(read_int(words));
        } else if (key == "binc") {
            m_analysis.set_binc(read_int(words));
        } else if (key == "movestogo") {
            m_analysis.set_movestogo(read_int(words));
        } else if (key == "depth") {
            m_analysis.set_depth(std::clamp(read_int(words), 1, 102));
        } else if (key == "nodes") {
            int n = read_int(words);
            // A count of zero or less becomes 0.
            m_analysis.set_max_nodes(n > 0 ? uint64_t(n) : 0);
        } else if (key == "mate") {
            // A mate in N moves lies N + N - 1 plies deep.
            long long n = read_int(words);
            // Mate 3 gives 5 plies and mate 0 gives -1, which is clamped to 1; the long long keeps
            // 2 * n from overflowing.
            m_analysis.set_mate(int(std::clamp(2 * n - 1, 1LL, 102LL)));
        } else if (key == "movetime") {
            m_analysis.set_movetime(read_int(words));
            timed = true;
        } else if (key == "infinite") {
            m_analysis.set_infinite(true);
            m_state = infinite;
        } else if (key == "ponder") {
            m_analysis.set_pondering(true);
            m_state = pondering;
        } else if (key == "searchmoves") {
            // searchmoves takes every remaining word; a duplicate is dropped, and an illegal move
            // is reported and skipped.
            for (std::string text; words >> text;) {
                try {
                    Move m = legal_move(text);
                    if (std::find(searchmoves.begin(), searchmoves.end(), m) == searchmoves.end())
                        searchmoves.push_back(m);
                } catch (std::logic_error const& e) {
                    std::cerr << e.what() << std::endl;
                }
            }
        } else {
            // The first unknown word ends the parsing, so the words after it are lost.
            break;
        }
    }
    if (!searchmoves.empty()) m_analysis.set_searchmoves(searchmoves);
    m_analysis.set_timed(timed);
    set_action(1);
    return true;
}

void Engine::ponderhit() {
    // ponderhit counts only while pondering; in any other state it does nothing.
    if (m_state != pondering) return;
    m_analysis.ponderhit();
    m_state = thinking;
}

void Engine::resize_hash(int mb) {
    // The endgame tables are released before the transposition table takes its new size in mb.
    m_analysis.release_endgame_tables();
    m_tables.transposition_table.set_size(mb);
}

void Engine::setoption(std::istringstream& words) {
    std::string w, name;
    // Only "name X value Y" is taken, and the option name is a single word. The busy check comes
    // after this, so malformed lines are dropped silently, while well-formed ones during a search
    // are reported.
    if (!(words >> w) || w != "name") return;
    if (!(words >> name)) return;
    if (!(words >> w) || w != "value") return;
    if (busy("setoption")) return;
    if (equal_options(name, "Hash")) {
        m_hash_mb = read_int(words);
        // A value of zero or less is stored but leaves the table size unchanged.
        if (m_hash_mb > 0) resize_hash(m_hash_mb);
    } else if (equal_options(name, "Threads")) {
        m_analysis.set_max_threads(static_cast<unsigned>(read_int(words)));
    } else if (equal_options(name, "Ponder")) {
        m_ponder = read_bool(words);
    } else if (equal_options(name, "OwnBook")) {
        // OwnBook turns on only when a book file was opened.
        m_own_book = read_bool(words) && m_book_available;
    } else if (equal_options(name, "UCI_LimitStrength")) {
        m_analysis.set_uci_limitstrength(read_bool(words));
    } else if (equal_options(name, "UCI_Elo")) {
        m_analysis.set_uci_elo(read_int(words));
    } else if (equal_options(name, "UCI_Chess960")) {
        m_chess960 = read_bool(words);
    } else if (equal_options(name, "MultiPV")) {
        m_analysis.set_multipv(static_cast<unsigned>(read_int(words)));
    } else if (equal_options(name, "Debug")) {
        m_debug = read_bool(words);
        m_analysis.set_log(m_debug);
        if (m_debug && !m_uci_log.is_open())
            m_uci_log.open("uci_eng_" + std::to_string(m_id) + ".log");
        else if (!m_debug && m_uci_log.is_open())
            m_uci_log.close();
    }
}

void Engine::isready() {
    // readyok is sent at once, even while a search runs.
    log("engine -> readyok");
    queue("readyok");
}

void Engine::stop() {
    // stop acts only in a search state. The final lines are collected before the best move is
    // announced, so the interface sees them first.
    if (m_state == idle) return;
    set_action(2);
    m_state = idle;
    collect(true);
    announce(false);
}

void Engine::quit() {
    // The flag also makes the destructor skip quit and later go commands return without searching.
    if (m_analysis.get_status() == SearchThread::thinking) set_action(2);
    m_analysis.quit();
    m_quit = true;
}

void Engine::bench() {
    if (busy("bench")) return;
    uint64_t total_nodes = 0, total_ms = 0;
    TranspositionTable& tt = m_tables.transposition_table;
    // Each position is searched to depth 12 in this thread by iterative_search, not by the search
    // thread. The hash goes back to 128 when its bucket count differs from the initial count.
    for (const char* text : bench_positions) {
        m_position.fen(text);
        m_analysis.init();
        m_analysis.clear();
        m_analysis.reset();
        if (tt.bucket_count() != TranspositionTable::initial_count) resize_hash(128);
        m_analysis.set_wtime(6000000);
        m_analysis.set_btime(6000000);
        m_analysis.set_movestogo(1);
        m_analysis.set_depth(12);
        m_analysis.set_timed(false);
        std::cout << "position: " << m_position.fen() << std::endl;
        auto start = std::chrono::steady_clock::now();
        m_analysis.iterative_search();
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
        // Whole milliseconds: 2,000,000 nodes in 500 ms gives 4,000,000 nps, and under 1 ms the
        // nps is reported as 0.
        uint64_t ms    = static_cast<uint64_t>(ns) / 1000000;
        uint64_t nodes = m_analysis.get_node_count();
        uint64_t nps   = ms ? nodes * 1000 / ms : 0;
        std::cout << "  depth=" << 12 << "  nps=" << nps << "  nodes=" << nodes
                  << "  time=" << std::setprecision(4) << ms / 1000.0
                  << "  ebf=" << std::setprecision(2) << m_analysis.get_ebf()
                  << "  eval=" << m_analysis.search_score() << "  bestmove "
                  << m_analysis.search_best_move().algebraic(false) << std::endl;
        total_nodes += nodes;
        total_ms += ms;
    }
    const char* dashes = "-------------------------------------";
    double nps         = total_ms ? std::round(double(total_nodes) * 1000.0 / double(total_ms)) : 0;
    std::cout << dashes << "\n"
              << "nodes: \t" << total_nodes << "\n"
              << "time: \t" << total_ms << "\n"
              << "nps:  \t" << std::fixed << std::setprecision(0) << nps << std::defaultfloat
              << "\n"
              << dashes << std::endl;
    // The position is left at the last bench position, so the cleared command forces a full set-up
    // next time.
    m_analysis.init();
    m_analysis.reset();
    m_last_position.clear();
    // The benchmark's lines were for its own positions.
    discard_lines();
}

void Engine::collect(bool final_lines) {
    MultiPV copy = m_analysis.mpv();
    // Only a newer version of the lines is sent. m_last_version moves on only when send_info
    // reports success, so lines not sent are tried again on the next call.
    if (copy.version() <= m_last_version) return;
    m_last_multipv = copy.number();
    m_last_lines.assign(copy.begin(), copy.end());
    if (send_info(m_analysis, final_lines)) m_last_version = copy.version();
}

void Engine::discard_lines() {
    // Marking the current version as already seen keeps collect from ever sending these lines.
    m_last_version = m_analysis.mpv().version();
}

void Engine::announce(bool hashfull) {
    m_state = idle;
    if (hashfull) send_hashfull(m_analysis);
    m_command.clear();
    Move best = m_analysis.search_best_move();
    std::string line;
    // A null best move, or one illegal in the engine's position, gives "bestmove 0000".
    if (best.word() == 0 || !is_legal(best)) {
        line = "bestmove 0000";
    } else {
        std::string text = best.algebraic(m_chess960);
        // The best move is made and appended to the remembered command, so the interface's next
        // command (this plus the opponent's move) takes the one-move path in position.
        m_last_position += " " + text;
        m_position.make_move(best);
        line        = "bestmove " + text;
        Move ponder = m_analysis.pondermove();
        // The ponder move is checked in the position after the best move, since that move has just
        // been made.
        if (ponder.code() != nullmove && is_legal(ponder))
            line += " ponder " + ponder.algebraic(m_chess960);
    }
    m_analysis.set_status(SearchThread::idle);
    m_analysis.init();
    queue(line);
    log("engine -> " + line);
}
