// UCI front end: identification, options, deferred set-up, position, go and bestmove.
#include "uci.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bitbases.h"
#include "board.h"
#include "book.h"
#include "engine_state.h"
#include "frontends.h"
#include "game_record.h"
#include "gtb.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "make_move.h"
#include "move_input.h"
#include "multipv.h"
#include "output.h"
#include "root_search.h"
#include "search.h"
#include "search_control.h"
#include "settings.h"
#include "tablebases.h"

// uci_pending, all 1 at start:
//   [0] a "ucinewgame" came and no "position" since
//   [1] the interface sends "ucinewgame"
//   [2] hash tables not yet set up (by "isready", a "Hash" option or on demand)
//   [3] book settings changed      [4] bitbase settings changed
//   [5] tablebase settings changed
int uci_pending[6] = {1, 1, 1, 1, 1, 1};

static const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

// The current input line and the shared tokeniser over it: words are runs of characters
// other than blanks and tabs.
static char input_line[65536];
static char* token_pos = input_line;

// Next word of the current line (terminated in place), or null at its end.
static char* next_word() {
    char* p = token_pos;
    while (*p == ' ' || *p == '\t') p++;
    if (*p == 0) {
        token_pos = p;
        return nullptr;
    }
    char* word = p;
    while (*p && *p != ' ' && *p != '\t') p++;
    if (*p) *p++ = 0;
    token_pos = p;
    return word;
}

int is_true_text(const char* text) {
    return strcmp(text, "true") == 0 || strcmp(text, "TRUE") == 0;
}

// Reads a decimal integer with optional sign; out-of-range values saturate. False when the
// text is no number.
static bool parse_int(const char* text, int* value) {
    char* end;
    errno       = 0;
    long long v = strtoll(text, &end, 10);
    if (end == text || *end != 0) return false;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = static_cast<int>(v);
    return true;
}

// Allocates and clears the hash tables with fresh keys for hash_mb megabytes.
static void set_up_hash_tables(int hash_mb) {
    free_hash_tables();
    set_hash_size_mb(hash_mb);
    alloc_hash_tables();
    init_zobrist(); // also recomputes the position's key
    clear_hash_tables();
    uci_pending[2] = 0;
}

// Tables exist before anything probes, stores or clears them.
static void ensure_hash_tables() {
    if (uci_pending[2]) set_up_hash_tables(64);
}

// Deferred set-up of "isready".
static void uci_isready() {
    ensure_hash_tables();
    if (uci_pending[3]) {
        if (book_loaded) close_book();
        if (strcmp(engine_settings.ownbook, "true") == 0) open_book();
    }
    if (uci_pending[4]) {
        if (egbb_loaded) egbb_unload();
        if (engine_settings.use_egbb == 1) egbb_load();
    }
    if (uci_pending[5]) egtb_apply_settings();
    uci_pending[3] = uci_pending[4] = uci_pending[5] = 0;
    print_line("readyok");
}

static void print_identification() {
    char text[128];
    print_line("");
    snprintf(text, sizeof text, "id name %s", engine_name);
    print_line(text);
    print_line("id author the Tolvane developers");
    static const char* const options[] = {
        "option name OwnBook type check default false",
        "option name Book File type string default /storage/sdcard1/book/book.bin",
        "option name Hash type spin default 64 min 8 max 1024",
        "option name EndGames Tablebases type combo default GTB var None var GTB",
        "option name GtbTbPath type string default /storage/sdcard1/gtb/",
        "option name GtbTbCache type spin default 16 min 16 max 128",
        "option name Ponder type check default true",
        "option name MultiPV type spin default 1 min 1 max 64",
        "option name UCI_AnalyseMode type check default false",
        "option name UCI_Chess960 type check default false",
        "option name GUI support 'Ucinewgame Command' type check default true",
        "option name Clear Hash type button",
        "option name Clear Tablebases Cache type button",
    };
    for (const char* line : options) print_line(line);
    print_line("uciok");
}

void uci_loop() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    print_identification();
    for (;;) {
        int got = read_line(input_line, sizeof input_line);
        if (got == 0) return;
        if (got < 0) continue; // a line too long to hold is dropped whole
        token_pos  = input_line;
        char* word = next_word();
        if (!word) return;
        if (strcmp(word, "isready") == 0) {
            uci_isready();
        } else if (strcmp(word, "quit") == 0) {
            print_line("info Bye");
            exit(0);
        } else if (strcmp(word, "ucinewgame") == 0) {
            uci_pending[0] = 1;
            ensure_hash_tables();
            clear_hash_tables();
            book_misses = 0;
        } else if (strcmp(word, "go") == 0) {
            uci_go();
        } else if (strcmp(word, "position") == 0) {
            uci_position();
            uci_pending[0] = 0;
        } else if (strcmp(word, "setoption") == 0) {
            uci_setoption(token_pos);
        }
    }
}

// The board holds a game that "position startpos" set up in normal chess.
static bool game_from_startpos = false;

// Next word of text at *p without changing the text: its start and length (0 at the end).
static const char* peek_word(const char** p, size_t* length) {
    const char* s = *p;
    while (*s == ' ' || *s == '\t') s++;
    const char* word = s;
    while (*s && *s != ' ' && *s != '\t') s++;
    *length = static_cast<size_t>(s - word);
    *p      = s;
    return word;
}

// True when the game on the board began at the start position, nothing of it was dropped, and
// its moves are, in order, the first words after "moves" in text: only then do the interface's
// list and the board agree on the moves already played.
static bool game_begins_list(const char* text) {
    if (!game_from_startpos || dropped_plies != 0 || strcmp(variant_name, "normal") != 0)
        return false;
    size_t n;
    const char* word = peek_word(&text, &n);
    if (n == 0) return game_history_len == 0;
    if (n != 5 || strncmp(word, "moves", 5) != 0) return false;
    char mv[8];
    for (int i = 0; i < game_history_len; i++) {
        word = peek_word(&text, &n);
        format_move(mv, game_history[i].move);
        if (n != strlen(mv) || strncmp(word, mv, n) != 0) return false;
    }
    return true;
}

void uci_position() {
    char* word = next_word();
    if (!word) return;
    int skip = 0; // moves of the list already on the board
    if (strcmp(word, "startpos") == 0) {
        // With Ponder off and an interface that sends "ucinewgame", the engine's own board
        // continues the game when the list does; anything else is set up afresh.
        const bool keep =
            !uci_pending[0] && !ponder_enabled && uci_pending[1] && game_begins_list(token_pos);
        if (keep) {
            skip = game_history_len;
        } else {
            set_variant_name("normal");
            if (!load_fen(start_fen)) return;
            computer_side      = BLACK;
            game_from_startpos = true;
            start_game_record();
        }
        word = next_word();
        if (!word || strcmp(word, "moves") != 0) return;
    } else if (strcmp(word, "fen") == 0) {
        char fen[256];
        size_t used = 0;
        bool cut    = false;
        fen[0]      = 0;
        while ((word = next_word()) && strcmp(word, "moves") != 0) {
            size_t n = strlen(word);
            // Text beyond the buffer is cut off: a word left out must not shift later words
            // into its field.
            if (used + n + 1 >= sizeof fen) cut = true;
            if (!cut) {
                memcpy(fen + used, word, n);
                used += n;
                fen[used++] = ' ';
                fen[used]   = 0;
            }
        }
        // A refused FEN keeps the previous position; its moves would not fit it.
        if (!load_fen(fen)) return;
        game_from_startpos = false;
        start_game_record();
        if (!word) return;
    } else {
        return;
    }
    for (int k = 0; (word = next_word()); k++) {
        if (k < skip) continue;
        keep_room_in_game_record();
        parse_and_make_move(word);
    }
}

// Plays the search's move on the engine's own board.
static void play_own_move(move_record best) {
    if (best.from == 0 && best.to == 0) return;
    keep_room_in_game_record();
    search_ply = 0;
    make_move(best);
    search_ply = 0;
}

// Reads the words of a "go" from the tokeniser and sets moves_to_go, max_depth, the time
// budget and limits, fixed_limits and ponder_pending. Returns 1 for "infinite".
static int read_go_limits() {
    ponder_pending = 0;
    fixed_limits   = 0;
    moves_to_go    = 25;
    int wtime = 0, btime = 0, winc = 0, binc = 0;
    char* word;
    while ((word = next_word())) {
        if (strcmp(word, "infinite") == 0) {
            time_budget = soft_limit = extended_limit = hard_limit = infinite_time_ms;
            max_depth                                              = 100;
            return 1;
        }
        if (strcmp(word, "ponder") == 0) {
            ponder_pending = 1;
            continue;
        }
        int* target       = nullptr;
        const bool timing = strcmp(word, "wtime") == 0 || strcmp(word, "btime") == 0 ||
                            strcmp(word, "winc") == 0 || strcmp(word, "binc") == 0;
        const bool counts = strcmp(word, "movestogo") == 0 || strcmp(word, "depth") == 0 ||
                            strcmp(word, "movetime") == 0;
        if (!timing && !counts) continue; // searchmoves, nodes, mate: no effect
        char* value_word = next_word();
        int value;
        if (!value_word || !parse_int(value_word, &value)) continue; // no usable value: ignored
        if (strcmp(word, "wtime") == 0) target = &wtime;
        if (strcmp(word, "btime") == 0) target = &btime;
        if (strcmp(word, "winc") == 0) target = &winc;
        if (strcmp(word, "binc") == 0) target = &binc;
        if (target) {
            *target = value < 0 ? 0 : value;
        } else if (strcmp(word, "movestogo") == 0) {
            moves_to_go = value > INT_MAX - 2 ? INT_MAX : value + 2;
            if (moves_to_go < 1) moves_to_go = 1;
        } else if (strcmp(word, "depth") == 0) {
            max_depth    = value < 1 ? 1 : (value > 100 ? 100 : value);
            time_budget  = infinite_time_ms;
            fixed_limits = 1;
        } else if (strcmp(word, "movetime") == 0) {
            max_depth    = 100;
            time_budget  = value < 0 ? 0 : (value > infinite_time_ms ? infinite_time_ms : value);
            fixed_limits = 1;
        }
    }

    const bool ponder_search = ponder_enabled && ponder_pending;
    if (fixed_limits) {
        moves_to_go    = 1;
        time_increment = 0;
        if (!ponder_search) soft_limit = extended_limit = hard_limit = time_budget;
    } else {
        max_depth       = 100;
        const int t     = side_to_move == WHITE ? wtime : btime;
        const int i     = side_to_move == WHITE ? winc : binc;
        time_budget     = t > time_margin ? t - time_margin : t / 2;
        time_increment  = i;
        const int64_t b = time_budget;
        // No limit goes beyond the clock: an increment arrives only after the move.
        if (!ponder_search)
            set_time_limits(b, i, moves_to_go, i > 0 && 3 * static_cast<int64_t>(i) > b, b);
    }
    if (ponder_search) {
        ponder_saved_limits = {moves_to_go, max_depth, time_budget, time_increment};
        soft_limit = extended_limit = hard_limit = time_budget;
    }
    return 0;
}

int uci_go_limits(const char* words) {
    snprintf(input_line, sizeof input_line, "%s", words);
    token_pos = input_line;
    return read_go_limits();
}

void uci_go() {
    ensure_hash_tables();
    const int infinite = read_go_limits();
    move_record best, ponder;
    if (infinite) {
        engine_state = STATE_ANALYSING;
        if (multipv <= 1)
            think(&best, &ponder);
        else
            think_multipv(&best, &ponder);
        print_bestmove(best, ponder);
    } else if (ponder_enabled && ponder_pending) {
        engine_state = STATE_PONDERING;
        think(&best, &ponder);
        print_bestmove(best, ponder);
        // Only a "ponderhit" turns the ponder search into the engine's own move.
        if (engine_state == STATE_THINKING) play_own_move(best);
        ponder_pending = 0;
    } else {
        engine_state = STATE_THINKING;
        think(&best, &ponder);
        print_bestmove(best, ponder);
        play_own_move(best);
    }
    computer_side = NO_COLOR;
    engine_state  = STATE_IDLE;
}

// Copies value into a setting of size bytes; a value that does not fit is refused.
static bool store_text(char* setting, size_t size, const char* value, const char* name) {
    size_t n = strlen(value);
    if (n >= size) {
        char text[128];
        snprintf(text, sizeof text, "info string Value too long for option %.60s", name);
        print_line(text);
        return false;
    }
    memcpy(setting, value, n + 1);
    return true;
}

void uci_setoption(const char* text) {
    // Words of the line, then the name and value joined with single blanks.
    char copy[1024];
    snprintf(copy, sizeof copy, "%s", text);
    char* words[128];
    int count = 0;
    for (char* p = copy; count < 128;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p) break;
        words[count++] = p;
        while (*p && *p != ' ' && *p != '\t') p++;
        if (*p) *p++ = 0;
    }
    int name_at = -1, value_at = -1;
    for (int i = 0; i < count; i++) {
        if (name_at < 0 && strcmp(words[i], "name") == 0) name_at = i;
        if (value_at < 0 && strcmp(words[i], "value") == 0) value_at = i;
    }
    if (name_at < 0 || (value_at >= 0 && value_at <= name_at + 1)) return;
    char name[256] = "", value[512] = "";
    const int name_end = value_at >= 0 ? value_at : count;
    for (int i = name_at + 1; i < name_end; i++) {
        if (i > name_at + 1) strncat(name, " ", sizeof name - strlen(name) - 1);
        strncat(name, words[i], sizeof name - strlen(name) - 1);
    }
    if (value_at >= 0)
        for (int i = value_at + 1; i < count; i++) {
            if (i > value_at + 1) strncat(value, " ", sizeof value - strlen(value) - 1);
            strncat(value, words[i], sizeof value - strlen(value) - 1);
        }
    // File and directory names are the rest of the line as sent, blanks and tabs included:
    // everything after "value" and the one character that ends it.
    const char* text_value = "";
    if (value_at >= 0) {
        text_value = text + (words[value_at] - copy) + strlen("value");
        if (*text_value) text_value++;
    }

    if (strcmp(name, "Clear Hash") == 0) {
        ensure_hash_tables();
        clear_hash_tables();
        return;
    }
    if (strcmp(name, "Clear Tablebases Cache") == 0) {
        gtb_cache_clear();
        return;
    }
    if (value_at < 0) return;

    int number         = 0;
    const bool numeric = parse_int(value, &number);
    if (strcmp(name, "Hash") == 0) {
        if (!numeric) return;
        set_up_hash_tables(number < 8 ? 8 : (number > 1024 ? 1024 : number));
    } else if (strcmp(name, "OwnBook") == 0) {
        strcpy(engine_settings.ownbook, is_true_text(value) ? "true" : "false");
        uci_pending[3] = 1;
    } else if (strcmp(name, "Book File") == 0) {
        if (store_text(engine_settings.book, sizeof engine_settings.book, text_value, name))
            uci_pending[3] = 1;
    } else if (strcmp(name, "EndGames Tablebases") == 0) {
        if (strcmp(value, "None") == 0) {
            engine_settings.use_egbb = 0;
            engine_settings.use_egtb = 0;
        } else if (strcmp(value, "GTB") == 0) {
            engine_settings.use_egtb = 1;
            engine_settings.use_egbb = 0;
        } else if (strcmp(value, "Scorpio") == 0) {
            engine_settings.use_egbb = 1;
            engine_settings.use_egtb = 0;
        } else if (strcmp(value, "GTB-Scorpio") == 0) {
            engine_settings.use_egbb = 1;
            engine_settings.use_egtb = 1;
        }
        uci_pending[4] = uci_pending[5] = 1;
    } else if (strcmp(name, "Bitbases Path") == 0) {
        if (store_text(engine_settings.egbb_path, sizeof engine_settings.egbb_path, text_value,
                       name))
            uci_pending[4] = 1;
    } else if (strcmp(name, "Bitbases Men") == 0) {
        if (!numeric) return;
        engine_settings.egbb_men = number;
        uci_pending[4]           = 1;
    } else if (strcmp(name, "Bitbases Cache Size") == 0) {
        if (!numeric) return;
        engine_settings.egbb_cache_size = number;
        uci_pending[4]                  = 1;
    } else if (strcmp(name, "Bitbases Load") == 0) {
        static const char* const load_types[4] = {"LOAD_NONE", "LOAD_4MEN", "SMART_LOAD",
                                                  "LOAD_5MEN"};
        for (int t = 0; t < 4; t++)
            if (strcmp(value, load_types[t]) == 0) engine_settings.egbb_load_type = t;
        uci_pending[4] = 1;
    } else if (strcmp(name, "GtbTbPath") == 0) {
        if (store_text(engine_settings.egtb_path, sizeof engine_settings.egtb_path, text_value,
                       name))
            uci_pending[5] = 1;
    } else if (strcmp(name, "GtbTbCache") == 0) {
        if (!numeric) return;
        engine_settings.egtb_cache_size = number < 16 ? 16 : (number > 128 ? 128 : number);
        uci_pending[5]                  = 1;
    } else if (strcmp(name, "Ponder") == 0) {
        ponder_enabled = is_true_text(value);
    } else if (strcmp(name, "MultiPV") == 0) {
        if (!numeric) return;
        multipv = number < 1 ? 1 : (number > multipv_max ? multipv_max : number);
    } else if (strcmp(name, "UCI_Chess960") == 0) {
        set_variant_name(is_true_text(value) ? "fischerandom" : "normal");
    } else if (strcmp(name, "GUI support 'Ucinewgame Command'") == 0) {
        uci_pending[1] = is_true_text(value);
    }
}
