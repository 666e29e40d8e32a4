// Making and taking back moves on the position; making is also the legality test.
#pragma once

#include "board.h"

// Plays move for side_to_move. Returns 1 when made; 0 when refused (illegal castling, own king
// left attacked, full history), with the position exactly as before.
int make_move(move_record move);
// Takes back the top record of game_history. Only after a make_move that returned 1.
void unmake_move();
