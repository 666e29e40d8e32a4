// xboard front end: feature negotiation, game and clock commands, thinking, pondering, analysis.
#include "xboard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitbases.h"
#include "board.h"
#include "book.h"
#include "engine_state.h"
#include "frontends.h"
#include "game_record.h"
#include "game_result.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "make_move.h"
#include "move_input.h"
#include "movegen.h"
#include "output.h"
#include "root_search.h"
#include "search_control.h"
#include "settings.h"
#include "tablebases.h"

int level_moves        = 0;
int level_next_control = 0;

namespace {

const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

constexpr int LINE_SIZE = input_line_size;
constexpr int MAX_WORDS = 16;

// Analyze mode: `analysing` from "analyze" to "exit"; `analysis_due` when the position changed
// since the last analysis search; a line that ended an analysis search waits in
// `pending_line` to be acted on.
bool analysing    = false;
bool analysis_due = false;
bool exit_seen    = false;
bool line_pending = false;
char pending_line[LINE_SIZE];

// The expected reply found by the last search.
move_record last_ponder = no_move;

// Set when a line that changes the game ended the engine's own search: it makes no move.
bool search_abandoned = false;

// Set after a refused "setboard": the engine holds no game until "new", an accepted
// "setboard" or "variant". Moves are refused, and nothing is searched.
bool no_game = false;

// The game's limits ("sd", "st", "level" and "time"), kept while a hint or an analysis
// searches with limits of its own.
struct game_limits {
    int budget, soft, extended, hard, depth;
};

game_limits current_limits() {
    return {time_budget, soft_limit, extended_limit, hard_limit, max_depth};
}

void restore_limits(const game_limits& l) {
    time_budget    = l.budget;
    soft_limit     = l.soft;
    extended_limit = l.extended;
    hard_limit     = l.hard;
    max_depth      = l.depth;
}

// Splits line in place into blank- or tab-separated words; returns how many (at most max).
int split_words(char* line, char** words, int max) {
    int count = 0;
    char* p   = line;
    while (count < max) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        words[count++] = p;
        while (*p && *p != ' ' && *p != '\t') ++p;
        if (*p) *p++ = 0;
    }
    return count;
}

// Decimal value of a word (optional sign, up to the first non-digit), 0 without digits.
int64_t number_of(const char* word) {
    return std::strtoll(word, nullptr, 10);
}

int clamp_int(int64_t v, int64_t low, int64_t high) {
    return static_cast<int>(v < low ? low : (v > high ? high : v));
}

bool is_no_move(move_record m) {
    return m.from == 0 && m.to == 0;
}

// Prints the result line when the game on the board is over.
void announce_result() {
    search_ply = 0;
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    check_game_result(count, list);
    search_ply = 0;
}

// In the "nocastle" variant no side may castle.
void apply_variant_rules() {
    if (std::strcmp(variant_name, "nocastle") != 0 || castle_rights == 0) return;
    castle_rights = 0;
    compute_hash_key();
}

// Loads FEN text as the game position ("new", "setboard"); false when it was refused and
// the board is unchanged.
bool load_position(const char* fen) {
    if (!load_fen(fen)) return false;
    start_game_record();
    apply_variant_rules();
    return true;
}

// The analysis restarts on the new position.
void position_changed() {
    if (analysing) analysis_due = true;
}

// "white" / "black": side to move set to side. The position is reloaded with the other side to
// move (no en-passant square), so that key, history and legality stay sound.
void set_side_to_move(int side) {
    if (no_game || side_to_move == side) return;
    char fen[FEN_TEXT_SIZE];
    write_fen(fen);
    char* words[4];
    if (split_words(fen, words, 4) < 3) return;
    char text[FEN_TEXT_SIZE + 8];
    std::snprintf(text, sizeof text, "%s %c %s -", words[0], side == WHITE ? 'w' : 'b', words[2]);
    load_position(text);
    position_changed();
}

// One search of the position in the given engine state; best is no_move when there is none.
move_record search_in_state(int state) {
    move_record best, ponder;
    engine_state = state;
    think(&best, &ponder);
    engine_state = STATE_IDLE;
    search_ply   = 0;
    last_ponder  = ponder;
    return best;
}

// The engine thinks on the position and plays its move, unless a line that changes the game
// ended the search.
void engine_move() {
    search_abandoned   = false;
    move_record best   = search_in_state(STATE_THINKING);
    move_record ponder = last_ponder;
    if (search_abandoned) return;
    // Without a legal move there is nothing to play or announce: the engine stops playing.
    if (!is_no_move(best)) keep_room_in_game_record();
    if (is_no_move(best) || !make_move(best)) {
        search_ply    = 0;
        computer_side = NO_COLOR;
        return;
    }
    search_ply = 0;
    print_bestmove(best, ponder);
    announce_result();
    ponder_pending = 1;
}

// Thinks on the opponent's time until a line arrives; the result is not used.
void ponder_search() {
    search_in_state(STATE_PONDERING);
    ponder_pending = 0;
}

// Words that change the position; during an analysis they end the search and are acted on.
bool changes_position(const char* word) {
    static const char* const words[] = {"new", "setboard", "undo", "remove"};
    for (const char* w : words)
        if (std::strcmp(word, w) == 0) return true;
    return false;
}

bool is_command_word(const char* word);
void cmd_ping(char** words, int count);

// Words that change the game or the engine's part in it; while the engine thinks on its own
// move they end the search.
bool changes_game(const char* word) {
    static const char* const words[] = {"force", "result",    "edit",    "white",
                                        "black", "playother", "variant", "analyze"};
    for (const char* w : words)
        if (std::strcmp(word, w) == 0) return true;
    return changes_position(word) || (!is_command_word(word) && is_move_text(word));
}

// Lines read while the engine thinks on its own move (kept by the search for the command
// loop): one that changes the game ends the search, and the search then makes no move.
int thinking_line(const char* line) {
    char copy[LINE_SIZE];
    std::snprintf(copy, sizeof copy, "%s", line);
    char* words[1];
    if (split_words(copy, words, 1) == 0 || !changes_game(words[0])) return 0;
    search_abandoned = true;
    return 1;
}

// Lines read during an analysis search: "exit" ends the analysis, a move or a word that
// changes the position is kept for the front end, "ping" is answered at once; the others are
// dropped.
int analysis_line(const char* line) {
    char copy[LINE_SIZE];
    std::snprintf(copy, sizeof copy, "%s", line);
    char* words[2];
    int count = split_words(copy, words, 2);
    if (count == 0) return 0;
    if (std::strcmp(words[0], "exit") == 0) {
        exit_seen = true;
        return 1;
    }
    if (std::strcmp(words[0], "ping") == 0) {
        cmd_ping(words, count);
        return 0;
    }
    if (!changes_position(words[0]) && is_command_word(words[0])) return 0;
    std::snprintf(pending_line, sizeof pending_line, "%s", line);
    line_pending = true;
    return 1;
}

// One analysis search of the current position; lines it hands back are acted on.
void analysis_search() {
    const game_limits kept = current_limits();
    analysis_due           = false;
    exit_seen = line_pending = false;
    time_budget = soft_limit = extended_limit = hard_limit = infinite_time_ms;
    max_depth                                              = 100;
    analysis_line_handler                                  = analysis_line;
    search_in_state(STATE_ANALYSING);
    analysis_line_handler = nullptr;
    restore_limits(kept);
    if (exit_seen) {
        analysing     = false;
        computer_side = NO_COLOR;
    } else if (line_pending) {
        line_pending = false;
        char line[LINE_SIZE];
        std::snprintf(line, sizeof line, "%s", pending_line);
        xboard_command(line);
        // The analysis goes on, also when the line changed nothing.
        if (analysing) analysis_due = true;
    }
    // Otherwise the search ran out of depth: the analysis waits for the next line.
}

// "hint": a five-second search on the person's time, ended by any line that comes; the move
// found is shown, not made. The game's limits are kept.
void hint() {
    if (no_game) {
        std::printf("Error (no position): hint\n");
        return;
    }
    const game_limits kept = current_limits();
    time_budget = soft_limit = extended_limit = hard_limit = 5000;
    max_depth                                              = 100;
    stop_on_input                                          = 1;
    move_record best                                       = search_in_state(STATE_THINKING);
    stop_on_input                                          = 0;
    restore_limits(kept);
    if (is_no_move(best)) return;
    char promotion = best.type >= MOVE_PROMOTE_QUEEN && best.type <= MOVE_PROMOTE_KNIGHT
                         ? "qrbn"[best.type - MOVE_PROMOTE_QUEEN]
                         : ' ';
    std::printf("Hint: %c%d%c%d%c\n", 'a' + square_file(best.from), 8 - square_row(best.from),
                'a' + square_file(best.to), 8 - square_row(best.to), promotion);
}

// Runs the search that the state asks for: the analysis, the engine's move or a ponder
// search. Returns false when there is none and a line is to be read.
bool run_due_search() {
    if (no_game) return false;
    if (analysing) {
        if (!analysis_due) return false;
        analysis_search();
        return true;
    }
    if (side_to_move == computer_side) {
        engine_move();
        return true;
    }
    if (computer_side != NO_COLOR && ponder_enabled && ponder_pending) {
        ponder_search();
        return true;
    }
    return false;
}

void print_features() {
    std::printf("feature colors=0 draw=0 ics=1 myname=\"%s\" ping=1 setboard=1 sigint=0 "
                "sigterm=0 variants=\"normal,nocastle,fischerandom\"\n",
                engine_name);
    std::printf("feature done=1\n");
}

// Command words and what they do; any other first word is taken as a move.
using command_action = void (*)(char** words, int count);

void no_action(char**, int) {}

void cmd_new(char**, int) {
    set_variant_name("normal");
    load_position(start_fen);
    no_game       = false;
    computer_side = BLACK;
    position_changed();
}

void cmd_variant(char** words, int count) {
    if (count < 2) return;
    set_variant_name(words[1]);
    apply_variant_rules();
    no_game = false;
}

void cmd_level(char** words, int count) {
    if (count < 4) return;
    xboard_level(number_of(words[1]), increment_ms_of(words[3]));
}

void cmd_st(char** words, int count) {
    if (count < 2) return;
    int ms      = clamp_int(number_of(words[1]) * 1000, 0, infinite_time_ms);
    time_budget = soft_limit = extended_limit = hard_limit = ms;
    max_depth                                              = 100;
}

void cmd_sd(char** words, int count) {
    if (count < 2) return;
    max_depth   = clamp_int(number_of(words[1]), 1, 100);
    time_budget = soft_limit = extended_limit = hard_limit = infinite_time_ms;
}

void cmd_time(char** words, int count) {
    if (count < 2) return;
    xboard_time(number_of(words[1]));
}

void cmd_ping(char** words, int count) {
    if (count < 2) return;
    std::printf("pong %d\n", clamp_int(number_of(words[1]), INT32_MIN, INT32_MAX));
}

void cmd_setboard(char** words, int count) {
    // Placement, side, castling and en passant; the move counters are not read.
    char fen[LINE_SIZE];
    int used = 0;
    fen[0]   = 0;
    for (int i = 1; i < count && i <= 4; ++i)
        used += std::snprintf(fen + used, sizeof fen - static_cast<size_t>(used), "%s%s",
                              i > 1 ? " " : "", words[i]);
    // A refused position leaves no game: the engine waits in force mode for one.
    no_game = !load_position(fen);
    if (no_game) computer_side = NO_COLOR;
    position_changed();
}

void cmd_undo(char**, int) {
    if (no_game) return;
    search_ply = 0;
    if (game_history_len > 0) unmake_move();
    search_ply = 0;
    position_changed();
}

void cmd_remove(char**, int) {
    if (no_game) return;
    search_ply = 0;
    if (game_history_len > 1) {
        unmake_move();
        unmake_move();
    }
    search_ply = 0;
    position_changed();
}

void cmd_analyze(char**, int) {
    analysing     = true;
    analysis_due  = true;
    computer_side = NO_COLOR;
}

void cmd_exit(char**, int) {
    if (!analysing) return;
    analysing     = false;
    computer_side = NO_COLOR;
}

const struct {
    const char* word;
    command_action action;
} commands[] = {
    {"xboard", no_action},
    {"protover", [](char**, int) { print_features(); }},
    {"accepted", no_action},
    {"rejected", [](char**, int) { std::printf("feature rejected\n"); }},
    {"new", cmd_new},
    {"variant", cmd_variant},
    {"quit", no_action}, // handled by xboard_command
    {"random", no_action},
    {"force", [](char**, int) { computer_side = NO_COLOR; }},
    {"go",
     [](char**, int) {
         if (no_game)
             std::printf("Error (no position): go\n");
         else
             computer_side = side_to_move;
     }},
    // The side to move first: reloading the position leaves force mode.
    {"white",
     [](char**, int) {
         set_side_to_move(WHITE);
         computer_side = BLACK;
     }},
    {"black",
     [](char**, int) {
         set_side_to_move(BLACK);
         computer_side = WHITE;
     }},
    {"level", cmd_level},
    {"st", cmd_st},
    {"sd", cmd_sd},
    {"time", cmd_time},
    {"otim", no_action},
    {"ping", cmd_ping},
    {"result", [](char**, int) { computer_side = NO_COLOR; }},
    {"?", no_action}, // moves now only while thinking; the engine keeps its side
    {".", no_action},
    {"exit", cmd_exit},
    {"setboard", cmd_setboard},
    {"edit", no_action},
    {"hint", [](char**, int) { hint(); }},
    {"bk", no_action},
    {"undo", cmd_undo},
    {"remove", cmd_remove},
    {"hard", [](char**, int) { ponder_enabled = 1; }},
    {"easy", [](char**, int) { ponder_enabled = 0; }},
    {"post", no_action},
    {"nopost", no_action},
    {"analyze", cmd_analyze},
    {"name", no_action},
    {"rating", no_action},
    {"computer", no_action},
    {"ics", no_action},
};

bool is_command_word(const char* word) {
    for (const auto& c : commands)
        if (std::strcmp(word, c.word) == 0) return true;
    return false;
}

} // namespace

int64_t increment_ms_of(const char* word) {
    const int64_t cap = int64_t{infinite_time_ms} * 1000;
    // Seconds with a fraction: digits, a point and digits (one of the runs may be empty).
    const char* point = word;
    while (*point >= '0' && *point <= '9') ++point;
    const char* end = *point == '.' ? point + 1 : point;
    while (*end >= '0' && *end <= '9') ++end;
    if (*point == '.' && *end == 0 && end - word > 1) {
        int64_t ms = 0;
        for (const char* d = word; d < point && ms < cap; ++d) ms = 10 * ms + 1000 * (*d - '0');
        int64_t unit = 100; // tenths, hundredths, thousandths; finer digits are dropped
        for (const char* d = point + 1; d < end && unit > 0; ++d, unit /= 10)
            ms += (*d - '0') * unit;
        return ms > cap ? cap : ms;
    }
    // Any other word: whole seconds up to its first character that is no digit.
    const int64_t seconds = number_of(word);
    if (seconds < 0) return 0;
    return seconds > infinite_time_ms ? cap : seconds * 1000;
}

void xboard_level(int64_t moves, int64_t increment_ms) {
    if (moves < 0) moves = 0; // a negative count would never reach the next control
    if (increment_ms < 0) increment_ms = 0;
    time_increment     = clamp_int(increment_ms, 0, infinite_time_ms);
    level_moves        = clamp_int(moves, 0, 100000);
    level_next_control = level_moves;
}

void xboard_time(int64_t centiseconds) {
    // Milliseconds, within 0 .. the infinite time.
    int64_t t      = centiseconds < 0 ? 0 : centiseconds;
    t              = t > infinite_time_ms / 10 ? infinite_time_ms : t * 10;
    int64_t budget = t > time_margin ? t - time_margin : t / 2;
    int mtg        = 40;
    if (level_moves > 0) {
        mtg = level_next_control - game_plies() / 2 - (computer_side == WHITE ? 1 : 0);
        while (mtg <= 0) {
            level_next_control += level_moves;
            mtg += level_moves;
        }
    }
    moves_to_go         = mtg;
    const int64_t i     = time_increment;
    const bool inc_only = i > 0 && 5 * i > budget;
    // No limit goes beyond the clock: the increment arrives only after the move.
    set_time_limits(budget, i, mtg, inc_only, budget);
}

int xboard_command(char* line) {
    char* words[MAX_WORDS];
    int count = split_words(line, words, MAX_WORDS);
    if (count == 0) return 1;
    search_ply = 0;
    if (std::strcmp(words[0], "quit") == 0) return 0;
    for (const auto& c : commands) {
        if (std::strcmp(words[0], c.word) != 0) continue;
        c.action(words, count);
        return 1;
    }
    // Without a game no move is made.
    if (no_game) {
        std::printf(is_move_text(words[0]) ? "Illegal move: %s\n" : "Error (unknown command): %s\n",
                    words[0]);
        return 1;
    }
    keep_room_in_game_record();
    if (parse_and_make_move(words[0])) {
        announce_result();
        position_changed();
    }
    search_ply = 0;
    return 1;
}

void xboard_loop() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    print_line("feature done=0");
    set_variant_name("normal");
    print_line("# ");
    print_banner();
    read_settings();
    // The tables exist before the first position load clears them.
    alloc_hash_tables();
    init_zobrist();
    if (std::strcmp(engine_settings.ownbook, "true") == 0) open_book();
    if (engine_settings.use_egbb == 1) egbb_load();
    if (engine_settings.use_egtb == 1) egtb_init();
    load_position(start_fen);
    computer_side         = BLACK;
    analysing             = false;
    ponder_pending        = 0;
    thinking_line_handler = thinking_line;

    char line[LINE_SIZE];
    for (;;) {
        // Lines kept during a search are acted on before anything is searched again.
        if (!kept_line_waiting() && run_due_search()) continue;
        int got = read_front_end_line(line, sizeof line);
        if (got == 0) return;
        if (got < 0) continue; // a line too long to hold is dropped whole
        if (!xboard_command(line)) return;
    }
}
