// End-of-game rules: mate, stalemate, repetition, fifty moves, insufficient material.
#pragma once

#include "board.h"

// Prints the result line for the position, if the game is over; moves are the pseudo-legal
// moves of the side to move.
void check_game_result(int count, move_record* moves);
// 1 when neither side can mate by material.
int insufficient_material();
// Earlier positions within the last fifty_counter plies with the current key.
int repetition_count();
