// Search output: move text, thinking lines, MultiPV lines and the move announcement.
#ifndef TOLVANE_OUTPUT_H
#define TOLVANE_OUTPUT_H

#include "board.h"
#include "engine_state.h"
#include "settings.h"

// Prints text and a newline with one write.
void print_line(const char* text);
// Writes the move text of m (no leading blank) into out (at least 8 bytes): coordinates, the
// promotion letter, and castling as the protocol wants it. Returns the length.
int format_move(char* out, move_record m);
// Appends " move" for each move of line[0..length) up to the first empty one; returns the new
// length of text (bounded by size).
int append_line_moves(char* text, int used, int size, const move_record* line, int length);
// Appends the UCI "nps .. score .. " part for score after t milliseconds.
int append_nps_and_score(char* text, int used, int size, int t, int score);

// Thinking line after an iteration or a new best root move.
void print_thinking(int depth, int score);
// The chosen move: "move .." (xboard, console) or "bestmove .. [ponder ..]" (UCI).
void print_bestmove(move_record best, move_record ponder);
// One UCI MultiPV line.
void print_multipv_line(int depth, int line_number, int score, int length, const move_record* line);
// UCI "currmove" line for the root searches.
void print_currmove(int depth, move_record m, int number);

#endif
