// Search control: time limits, the clock, the input reader and polling during a search.
#ifndef TOLVANE_SEARCH_CONTROL_H
#define TOLVANE_SEARCH_CONTROL_H

#include <cstdint>

#include "engine_state.h"
#include "settings.h"

constexpr int infinite_time_ms = 0x2000000;

// Size of a front end's input line buffer; longer lines are dropped whole.
constexpr int input_line_size = 512;

// Limits of the current request, in milliseconds unless stated.
extern int time_budget;    // time planned for this move
extern int soft_limit;     // no new iteration starts after it (thinking only)
extern int extended_limit; // root stop unless the depth is in fail-low/fail-high trouble
extern int hard_limit;     // any node stops after it
extern int moves_to_go;
extern int time_increment;

struct saved_limits {
    int moves_to_go, max_depth, time_budget, time_increment;
};
extern saved_limits ponder_saved_limits;
extern int fixed_limits; // the UCI "go" had "depth" or "movetime"

extern int stop_flag;
extern int start_time;
extern int time_checks_enabled;
extern int fail_low_count, fail_high_count, last_fail;
extern int check_interval; // 1024 or 16384: a power of two, so polling tests a mask
extern uint64_t node_count;

// Wall-clock milliseconds; wraps in 32 bits, only differences are meaningful.
int get_time_ms();
// Milliseconds since start_time.
int elapsed_ms();

// Sets time_budget and the soft, extended and hard limits from a budget b, increment i and
// moves to go m; short_of_time selects the increment-only plan. No limit exceeds cap.
void set_time_limits(int64_t b, int64_t i, int m, bool short_of_time, int64_t cap);

// 1 when a line (or the end of input) can be read without blocking, also when it already sits
// in the stdio buffer.
int input_available();
// Reads one whole line of any length into buffer (newline and trailing carriage return
// removed). Returns 1 for a line, 0 at the end of input, -1 for a line longer than size - 1
// (its text is consumed and dropped).
int read_line(char* buffer, int size);
// As read_line for use during a search: the end of input ends the process with status 0; an
// over-long line comes back empty.
void read_input_line(char* buffer, int size);

// xboard and console analysis: called with each line read during the search other than
// "quit"; a result of 1 stops the search (the front end then acts on the line). When null,
// "exit" stops the analysis and other lines are dropped.
extern int (*analysis_line_handler)(const char* line);

// xboard and console thinking: each line read during the search other than "quit" and "?" is
// kept for the front end; this handler, when set, is asked whether the line also ends the
// search (a result of 1).
extern int (*thinking_line_handler)(const char* line);
// While 1, a thinking search reads no input: any waiting line ends it (a hint, searched on the
// person's time).
extern int stop_on_input;

// 1 when a line kept during a search waits for the front end.
int kept_line_waiting();
// 1 when a kept line waits or input can be read without blocking.
int line_waiting();
// As read_line, but takes the lines kept during a search first, in the order they came.
int read_front_end_line(char* buffer, int size);
// Drops every kept line (tests start from an empty store).
void clear_kept_lines();

// "ponderhit": turns a UCI ponder search into a timed one from ponder_saved_limits.
void apply_ponderhit();
// Called every check_interval nodes: the clock and waiting input may stop or change the search.
void check_input_and_time();
// Waits until "stop" or "ponderhit" (or "quit") after a UCI ponder or analysis search ran out
// of depth, so that no unasked "bestmove" goes out; "ponderhit" turns a ponder search into a
// normal one, as during the search.
void wait_for_stop();

#endif
