// SearchThread: the search thread's body, iterative deepening, limited strength and control.
#include "search_thread.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>

namespace {

// Sleeps the given nanoseconds, resuming after signals.
void sleep_ns(long ns) {
    timespec left{0, ns};
    while (nanosleep(&left, &left) == -1 && errno == EINTR) {
    }
}

} // namespace

SearchThread::SearchThread(ChessPosition& position, Tables& tables)
    : Analysis(position, tables), m_tt(tables.transposition_table), m_root_generator(tables),
      m_kbnk(tables.attacks, white_knight, white_bishop),
      m_kqkr(tables.attacks, white_queen, black_rook) {
    init();
}

void SearchThread::operator()() {
    for (;;) {
        if (m_request.exchange(no_action) == start_search) {
            set_action(no_action);
            m_status.store(thinking);
            iterative_search();
            // A stop that arrived while the search ended must not reach the next search.
            set_action(no_action);
            m_status.store(finished);
        }
        if (m_quit.load()) return;
        sleep_ns(5000000);
    }
}

void SearchThread::start() {
    set_action(no_action);
    m_status.store(idle);
    m_request.store(start_search);
    while (m_status.load() == idle) sleep_ns(100000);
}

void SearchThread::stop() {
    set_action(stop_search);
    while (m_status.load() == thinking) sleep_ns(100000);
}

void SearchThread::init() {
    if (m_status.load() == thinking)
        throw std::logic_error("Analysis::init  init() call while thinking not allowed");
    set_action(no_action);
    m_status.store(idle);
    evaluation().init();
    time_manager().reset();
}

void SearchThread::reset() {
    m_depth_limit = maximum_depth;
    clear_searchmoves();
    time_manager().reset();
}

void SearchThread::clear() {
    m_tt.clear();
    search_tables().clear();
    clear_node_count();
}

void SearchThread::set_movestogo(int n) {
    time_manager().set_movestogo(n);
    time_manager().set_white_to_move(chessposition().stm() == 1);
}

void SearchThread::set_multipv(unsigned n) {
    m_multipv = n == 0 ? 1 : (n > 50 ? 50 : int(n));
}

void SearchThread::set_uci_limitstrength(bool on) {
    if (on) {
        m_limited = true;
        set_uci_elo(m_elo);
    } else {
        m_limited   = false;
        m_noise     = 0;
        m_depth_cap = 102;
    }
}

void SearchThread::set_uci_elo(int e) {
    // Rating bands and their depth caps:
    //   below 1500  -> 1500, cap 2      1800-1899 -> cap 8
    //   1500-1599   -> cap 2            1900-1999 -> cap 10
    //   1600-1699   -> cap 4            2000-2099 -> cap 12
    //   1700-1799   -> cap 6            2100-2199 -> cap 14
    //   2200 and above -> 2200, cap unchanged
    if (e < 1500) e = 1500;
    if (e >= 2200) {
        m_elo   = 2200;
        m_noise = 0;
        return;
    }
    m_elo       = e;
    m_depth_cap = 2 + 2 * ((e - 1500) / 100);
    m_noise     = e < 2000 ? (2000 - e) * 200 / 500 : 0;
}

void SearchThread::set_log(bool on) {
    m_log_on = on;
    if (on) {
        if (!m_log.is_open())
            m_log.open("analysis_" + std::to_string(chessposition().id()) + ".log");
    } else if (m_log.is_open()) {
        m_log.close();
    }
    evaluation().set_log(on);
}

uint64_t SearchThread::get_running_time() const {
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count() -
                 m_started_ns.load();
    return ns > 0 ? static_cast<uint64_t>(ns) / 1000000 : 0;
}

void SearchThread::iterative_search() {
    prepare_search();
    ++m_date_copy;
    m_started_ns.store(std::chrono::duration_cast<std::chrono::nanoseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count());
    m_result_move  = Move();
    m_ponder_move  = Move();
    m_result_score = 0;
    {
        std::lock_guard<std::mutex> lock(m_line_mutex);
        m_lines.clear();
        m_lines.set_number(m_multipv);
    }
    int alpha = -infinity, beta = infinity;
    uint64_t leaves_before = get_leaf_count();
    for (;;) {
        int it = get_iteration();
        if (get_action() == stop_search) break;
        if (it >= maximum_depth || it >= m_depth_limit) break;
        if (std::abs(eval()) >= mate_score - it) break;
        if (m_limited && m_depth_cap < it) break;
        set_iteration(it + 1);
        if (m_limited) m_tt.clear();
        int result = root_search(it + 1, alpha, beta);
        {
            std::lock_guard<std::mutex> lock(m_line_mutex);
            take_result();
        }
        if (m_aspiration && get_action() != stop_search && m_multipv == 1) {
            if (alpha != -infinity && result <= alpha) {
                alpha = 2 * alpha - beta;
                if (alpha < -500) alpha = -infinity;
                set_iteration(it);
                continue;
            }
            if (beta != infinity && result >= beta) {
                beta = 2 * beta - alpha;
                if (beta > 500) beta = infinity;
                set_iteration(it);
                continue;
            }
            alpha = result - 25;
            if (alpha < -500) alpha = -infinity;
            beta = result + 25;
            if (beta > 500) beta = infinity;
        }
        uint64_t leaves = get_leaf_count() - leaves_before;
        leaves_before   = get_leaf_count();
        if (get_action() != stop_search) {
            float exponent = static_cast<float>(1.0 / (it + 1));
            m_ebf          = static_cast<float>(std::pow(double(leaves), double(exponent)));
        }
        if (get_action() == stop_search) break;
        // A clock that holds no more than the answers to come: the first iteration is all.
        if (time_manager().first_iteration_only()) break;
    }
    if (m_limited) {
        {
            std::lock_guard<std::mutex> lock(m_line_mutex);
            m_lines.randomize(m_noise);
            take_result();
        }
        m_ponder_move = Move();
        limited_strength_wait();
    }
    // A stop before the first root move was searched leaves no line: take the root's first
    // move, or else the first legal move that the root restriction keeps.
    if (m_result_move.word() == 0) m_result_move = best_move();
    if (m_result_move.word() == 0) {
        MoveList list;
        m_root_generator.generate_moves(chessposition(), list);
        select_searchmoves(list);
        if (list.size() > 0) m_result_move = list[0];
    }
    m_result_score = eval();
}

// The best and the ponder move from the first result line whose first move the root
// restriction allows (the extra lines of MultiPV range over all root moves); nothing changes
// while no line holds a move. Called under the result-line mutex.
void SearchThread::take_result() {
    Move buffer[MoveList::capacity];
    MoveList firsts(buffer);
    int n = 0;
    for (int i = 0; i < m_lines.size() && n < MoveList::capacity; ++i)
        if (m_lines[i].size() > 0) buffer[n++] = m_lines[i][0];
    firsts.set_size(n);
    select_searchmoves(firsts);
    for (int i = 0; i < m_lines.size() && firsts.size() > 0; ++i) {
        PrincipalVariation& line = m_lines[i];
        if (line.size() > 0 && line[0] == firsts[0]) {
            m_result_move = line[0];
            m_ponder_move = line.size() > 1 ? line[1] : Move();
            return;
        }
    }
}

// Limited strength uses its whole time: it waits for the clock or a stop, but only in a search
// on a clock or a move time (a depth or node search answers at once).
void SearchThread::limited_strength_wait() {
    TimeManager& tm = time_manager();
    if (!m_timed || tm.infinite()) return;
    while (get_action() != stop_search && !tm.time_to_move()) sleep_ns(5000000);
}
