// xboard front end: feature negotiation, game and clock commands, thinking, pondering, analysis.
#pragma once

#include <cstdint>

// Moves per control from "level" (0 for none) and the move number of the next control.
extern int level_moves;
extern int level_next_control;

// "level": moves per control (negative counts as none) and the increment in milliseconds.
void xboard_level(int64_t moves, int64_t increment_ms);
// The increment word of "level" in milliseconds: seconds with a fraction ("0.5" is 500);
// another word counts as whole seconds up to its first character that is no digit.
int64_t increment_ms_of(const char* word);
// "time": the budget and the soft, extended and hard limits for a clock of centiseconds,
// from the level, the game length and the side the engine plays.
void xboard_time(int64_t centiseconds);
// Acts on one input line; returns 0 for "quit".
int xboard_command(char* line);
