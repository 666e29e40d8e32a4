// Pseudo-legal move generation with ordering scores, the root move list and perft.
#pragma once

#include <cstdint>

#include "board.h"

extern move_record root_moves[MAX_MOVES];
extern int root_move_count;

// All pseudo-legal moves of side_to_move; list has room for MAX_MOVES. Returns the count.
int generate_moves(move_record* list);
// Captures, en-passant captures and pushes to the last rank (queen only), for quiescence.
int generate_captures(move_record* list);
// Fills root_moves; returns how many of them are legal.
int generate_root_moves();
// Number of legal move sequences of depth plies.
uint64_t perft(int depth);
