// Making and taking back moves on the position; making is also the legality test.
#pragma once

#include <cstdint>

#include "board.h"
#include "engine_state.h"

// Plays move for side_to_move. Returns 1 when made; 0 when refused (illegal castling, own king
// left attacked, full history), with the position exactly as before.
int make_move(move_record move);
// Takes back the top record of game_history. Only after a make_move that returned 1.
void unmake_move();

// The key the position will have after move when it is an ordinary move, a capture or a double
// step; for castling, en passant and promotions the current key.
uint64_t key_after_move(move_record move);

// 1 when colour's king stands on its castling start square (e1/e8 in standard chess, its back
// rank in Fischer random) and its own rook on the castling-rook square of wing.
inline int castle_pieces_in_place(int colour, int wing) {
    const int row  = colour == WHITE ? 7 : 0;
    const int king = king_square[colour], rook = rook_start_square[colour][wing];
    if (is_fischer_random()) {
        if (square_row(king) != row || rook < 0 || rook > 63 || square_row(rook) != row ||
            !(wing == CASTLE_SHORT ? rook > king : rook < king))
            return 0;
    } else if (king != make_square(4, row) ||
               rook != make_square(wing == CASTLE_SHORT ? 7 : 0, row)) {
        return 0;
    }
    return board_piece[king] == KING && board_color[king] == colour && board_piece[rook] == ROOK &&
           board_color[rook] == colour;
}
