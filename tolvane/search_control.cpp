// Search control: time limits, the clock, the input reader and polling during a search.
#include "search_control.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "board.h"
#include "engine_state.h"
#include "output.h"

int time_budget    = 0;
int soft_limit     = 0;
int extended_limit = 0;
int hard_limit     = 0;
int moves_to_go    = 25;
int time_increment = 0;

saved_limits ponder_saved_limits = {25, 100, 0, 0};
int fixed_limits                 = 0;

int stop_flag           = 0;
int start_time          = 0;
int time_checks_enabled = 0;
int fail_low_count      = 0;
int fail_high_count     = 0;
int last_fail           = 0;
int check_interval      = 1024;
uint64_t node_count     = 0;

int (*analysis_line_handler)(const char* line) = nullptr;
int (*thinking_line_handler)(const char* line) = nullptr;
int stop_on_input                              = 0;

namespace {

// Lines kept during searches: each stored with its terminating 0, oldest first, from
// kept_start to kept_end. The store is bounded: a search reads no line unless a whole line of
// input_line_size fits, and the rest waits unread in the input.
constexpr int kept_store_size = 4096;
char kept_store[kept_store_size];
int kept_start = 0;
int kept_end   = 0;

// Room for one more line of any length, moving the waiting lines to the front when needed.
bool kept_room() {
    if (kept_store_size - kept_end >= input_line_size) return true;
    memmove(kept_store, kept_store + kept_start, static_cast<size_t>(kept_end - kept_start));
    kept_end -= kept_start;
    kept_start = 0;
    return kept_store_size - kept_end >= input_line_size;
}

// Appends line (shorter than input_line_size); the caller made sure there is room.
void keep_line(const char* line) {
    size_t n = strlen(line) + 1;
    memcpy(kept_store + kept_end, line, n);
    kept_end += static_cast<int>(n);
}

} // namespace

int kept_line_waiting() {
    return kept_start < kept_end;
}

int line_waiting() {
    return kept_line_waiting() || input_available();
}

void clear_kept_lines() {
    kept_start = kept_end = 0;
}

// A monotonic clock, so that a change of the time of day cannot end or stretch a search.
int get_time_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint32_t ms =
        static_cast<uint32_t>(ts.tv_sec) * 1000u + static_cast<uint32_t>(ts.tv_nsec / 1000000);
    return static_cast<int>(ms);
}

int elapsed_ms() {
    return static_cast<int>(static_cast<uint32_t>(get_time_ms()) -
                            static_cast<uint32_t>(start_time));
}

static int clamp_ms(int64_t v, int64_t cap) {
    if (v > cap) v = cap;
    if (v > infinite_time_ms) v = infinite_time_ms;
    if (v < 0) v = 0;
    return static_cast<int>(v);
}

void set_time_limits(int64_t b, int64_t i, int m, bool short_of_time, int64_t cap) {
    if (m < 1) m = 1;
    int64_t budget, soft, extended, hard;
    if (short_of_time) {
        budget   = 75 * i / 100;
        soft     = 75 * i / 200;
        extended = hard = 75 * i / 100;
    } else {
        budget   = b;
        soft     = (b / 2) / m + i;
        extended = (3 * b / 2) / m + i;
        hard     = (10 * b) / (static_cast<int64_t>(m) + 9) + i; // m may be INT_MAX
    }
    time_budget    = clamp_ms(budget, cap);
    soft_limit     = clamp_ms(soft, cap);
    extended_limit = clamp_ms(extended, cap);
    hard_limit     = clamp_ms(hard, cap);
}

// Input goes through stdio only, so that bytes already buffered by an earlier reader count.
int input_available() {
    pollfd p;
    p.fd     = 0;
    p.events = POLLIN;
    if (poll(&p, 1, 0) > 0) return 1;
    // Nothing in the descriptor; a line may still sit in the stdio buffer. Peek without
    // blocking.
    int flags = fcntl(0, F_GETFL);
    if (flags == -1) return 0;
    if (fcntl(0, F_SETFL, flags | O_NONBLOCK) == -1) return 0;
    int c   = getc(stdin);
    int got = 0;
    if (c != EOF) {
        ungetc(c, stdin);
        got = 1;
    } else if (feof(stdin)) {
        got = 1;
    } else {
        clearerr(stdin);
    }
    fcntl(0, F_SETFL, flags);
    return got;
}

int read_line(char* buffer, int size) {
    int n         = 0;
    bool too_long = false;
    int c;
    for (;;) {
        c = getc(stdin);
        if (c == EOF) {
            if (ferror(stdin) && errno == EINTR) {
                clearerr(stdin);
                continue;
            }
            break;
        }
        if (c == '\n') break;
        if (n < size - 1)
            buffer[n++] = static_cast<char>(c);
        else
            too_long = true;
    }
    if (c == EOF && n == 0 && !too_long) {
        buffer[0] = 0;
        return 0;
    }
    while (n > 0 && buffer[n - 1] == '\r') n--;
    buffer[n] = 0;
    if (too_long) {
        buffer[0] = 0;
        return -1;
    }
    return 1;
}

void read_input_line(char* buffer, int size) {
    if (read_line(buffer, size) == 0) exit(0);
}

int read_front_end_line(char* buffer, int size) {
    if (!kept_line_waiting()) return read_line(buffer, size);
    const char* line = kept_store + kept_start;
    size_t n         = strlen(line);
    kept_start += static_cast<int>(n) + 1;
    if (kept_start == kept_end) kept_start = kept_end = 0;
    if (n > static_cast<size_t>(size - 1)) {
        buffer[0] = 0;
        return -1;
    }
    memcpy(buffer, line, n + 1);
    return 1;
}

// First word of a line (blanks and tabs separate words) compared with word.
static bool first_word_is(const char* line, const char* word) {
    while (*line == ' ' || *line == '\t') line++;
    size_t n = strlen(word);
    if (strncmp(line, word, n) != 0) return false;
    char after = line[n];
    return after == 0 || after == ' ' || after == '\t';
}

void apply_ponderhit() {
    const saved_limits& s = ponder_saved_limits;
    if (fixed_limits) {
        max_depth      = s.max_depth;
        time_budget    = s.time_budget;
        time_increment = s.time_increment;
        moves_to_go    = s.moves_to_go;
        soft_limit = extended_limit = hard_limit = s.time_budget;
    } else {
        time_increment = s.time_increment;
        max_depth      = s.max_depth;
        int64_t b      = s.time_budget / 2;
        moves_to_go    = s.moves_to_go;
        int64_t i      = s.time_increment;
        set_time_limits(b, i, moves_to_go, i > 0 && b < 10 * i, s.time_budget);
    }
    start_time          = get_time_ms();
    engine_state        = STATE_THINKING;
    time_checks_enabled = 1;
}

// Reads the waiting line and acts on the words every search knows: "quit" ends the process
// with farewell, and under UCI "stop" stops the search and "isready" is answered. Returns the
// line for the caller's own words.
static const char* read_search_line(char* line, int size, const char* farewell) {
    read_input_line(line, size);
    if (first_word_is(line, "quit")) {
        print_line(farewell);
        exit(0);
    }
    if (protocol_mode == PROTOCOL_UCI) {
        if (first_word_is(line, "stop"))
            stop_flag = 1;
        else if (first_word_is(line, "isready"))
            print_line("readyok");
    }
    return line;
}

void check_input_and_time() {
    char line[input_line_size];
    // A stopped search reads nothing more: what comes is the front end's.
    if (stop_flag) return;
    int elapsed = elapsed_ms();
    switch (engine_state) {
    case STATE_THINKING:
        if (stop_on_input && line_waiting()) {
            stop_flag = 1; // the front end reads the line after the search
            return;
        }
        if (!time_checks_enabled) return;
        if (elapsed >= hard_limit) {
            stop_flag = 1;
            return;
        }
        if (search_ply == 0 && elapsed > extended_limit && fail_low_count <= 1 &&
            fail_high_count <= 2) {
            stop_flag = 1;
            return;
        }
        if (stop_on_input) return;
        // With the store full, the rest of the input waits unread until the search ends.
        if (protocol_mode != PROTOCOL_UCI && !kept_room()) return;
        if (!input_available()) return;
        read_search_line(line, sizeof line, "Quitting during think, bye");
        if (protocol_mode == PROTOCOL_UCI) return;
        // "?": move now; the engine keeps playing its side.
        if (first_word_is(line, "?")) {
            stop_flag = 1;
            return;
        }
        // Every other line waits for the front end; one that changes the game also ends the
        // search, which then makes no move.
        keep_line(line);
        if (thinking_line_handler && thinking_line_handler(line)) stop_flag = 1;
        return;
    case STATE_PONDERING:
        if (!line_waiting()) return;
        if (protocol_mode != PROTOCOL_UCI) {
            stop_flag = 1; // the front end reads the line after the search
            return;
        }
        read_search_line(line, sizeof line, "Quitting during ponder, bye");
        if (first_word_is(line, "ponderhit")) apply_ponderhit();
        return;
    case STATE_ANALYSING:
        if (input_available()) {
            read_search_line(line, sizeof line, "Quitting during analyze, bye");
            if (protocol_mode != PROTOCOL_UCI) {
                if (analysis_line_handler ? analysis_line_handler(line)
                                          : first_word_is(line, "exit"))
                    stop_flag = 1;
            }
            return;
        }
        // A UCI analysis runs until "stop": the interface did not ask for a move.
        if (protocol_mode != PROTOCOL_UCI && elapsed >= hard_limit) stop_flag = 1;
        return;
    default:
        return;
    }
}

void wait_for_stop() {
    char line[96];
    const char* farewell = engine_state == STATE_ANALYSING ? "Quitting during analyze, bye"
                                                           : "Quitting during ponder, bye";
    for (;;) {
        if (!input_available()) {
            usleep(1000);
            continue;
        }
        read_search_line(line, sizeof line, farewell);
        if (first_word_is(line, "stop")) return;
        if (first_word_is(line, "ponderhit")) {
            // The finished ponder search becomes the engine's own move.
            if (engine_state == STATE_PONDERING) apply_ponderhit();
            return;
        }
    }
}
