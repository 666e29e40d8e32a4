// Material-only evaluation used until the full evaluation is merged.
#include "board.h"
#include "eval.h"

int lazy_eval_on          = 0;
int lazy_margin           = 0;
int64_t lazy_margin_sum   = 0;
int64_t lazy_margin_count = 1;

void reset_lazy_margin() {
    lazy_margin_sum   = 0;
    lazy_margin_count = 1;
}

// Material balance plus a small bonus per pawn step, for the side to move.
int evaluate(int, int) {
    int score =
        piece_material[WHITE] + pawn_material[WHITE] - piece_material[BLACK] - pawn_material[BLACK];
    for (int sq = 0; sq < 64; sq++)
        if (board_piece[sq] == PAWN)
            score += board_color[sq] == WHITE ? 5 * (6 - (sq >> 3)) : -5 * ((sq >> 3) - 1);
    total_material =
        piece_material[WHITE] + pawn_material[WHITE] + piece_material[BLACK] + pawn_material[BLACK];
    return side_to_move == WHITE ? score : -score;
}
