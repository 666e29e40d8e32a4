// Pawn structure terms: doubled, isolated, backward, passed, candidate and side-by-side pawns.
#include "eval_pawns.h"

#include "attacks.h"
#include "eval_tables.h"

int piece_list[64];
int piece_list_count;
int pawn_file_rows[2][10];
uint64_t pawn_set[2];

int pawn_in_view(int viewer, int owner, int file, int row) {
    if (file < 0 || file > 7 || row < 0 || row > 7) return 0;
    int sq = view_square(viewer, make_square(file, row));
    return board_piece[sq] == PAWN && board_color[sq] == owner;
}

void scan_pawn_files() {
    for (int f = 0; f < 10; ++f) {
        pawn_file_rows[WHITE][f] = 0;
        pawn_file_rows[BLACK][f] = 7;
    }
    piece_list_count = 0;
    pawn_set[WHITE] = pawn_set[BLACK] = 0;
    for (uint64_t men = colour_squares[WHITE] | colour_squares[BLACK]; men; men &= men - 1) {
        int sq                         = lowest_square(men);
        piece_list[piece_list_count++] = sq;
        if (board_piece[sq] != PAWN) continue;
        pawn_set[board_color[sq]] |= square_bit(sq);
        int row = square_row(sq), entry = square_file(sq) + 1;
        if (board_color[sq] == WHITE) {
            if (row > pawn_file_rows[WHITE][entry]) pawn_file_rows[WHITE][entry] = row;
        } else {
            if (row < pawn_file_rows[BLACK][entry]) pawn_file_rows[BLACK][entry] = row;
        }
    }
}

namespace {

// 1 when a pawn of either colour stands on the square at file and row of the colour's view.
template <int colour> int any_pawn_in_view(int file, int row) {
    return pawn_in_view(colour, colour, file, row) || pawn_in_view(colour, 1 - colour, file, row);
}

// Whether the colour's pawn at view row r, file f, with rearmost own neighbours at view rows
// L and R (both ahead of it), is backward.
template <int colour> bool is_backward(int f, int r, int L, int R) {
    if (r == 6) {
        if (L < 4 && R < 4) return true;
        if (L == 4 || R == 4)
            return any_pawn_in_view<colour>(f, r - 1) || any_pawn_in_view<colour>(f, r - 2);
        return false;
    }
    if (L + 1 < r && R + 1 < r) return true;
    return any_pawn_in_view<colour>(f, r - 1); // a neighbour exactly one rank ahead
}

// Passed-pawn bonuses of the colour's pawn at view row r, file f.
template <int colour> void passed_bonus(int f, int r, bool isolated, int& mg, int& eg) {
    int enemy   = 1 - colour;
    int factor  = passed_pawn_factor[7 - r];
    int front   = view_square(colour, make_square(f, r - 1));
    int d_enemy = square_distance[front][king_square[enemy]];
    int d_own   = square_distance[front][king_square[colour]];
    eg += factor * ((d_enemy + 6) * 2 - d_own / 2);
    mg += factor * 6;
    eg += isolated ? 20 : 40;
    mg += isolated ? 10 : 30;
    if (board_piece[front] == NO_PIECE && !square_attacked(front, colour)) eg += factor * 6;
    if (piece_material[enemy] == 0) {
        // Rule of the square against a lone king.
        int promotion = view_square(colour, make_square(f, 0));
        int reach     = square_distance[king_square[enemy]][promotion] - (side_to_move == enemy);
        if (r < reach) eg += factor * 80;
    }
    if (piece_counts[colour][ROOK]) {
        for (int row = r + 1; row < 8; ++row) {
            int behind = view_square(colour, make_square(f, row));
            if (board_piece[behind] == ROOK && board_color[behind] == colour) eg += 70;
        }
    }
}

// Candidate bonus of the colour's pawn on a free file that is not passed: its own file
// neighbours only (no wrap from a rook file to the other side).
template <int colour> void candidate_bonus(int f, int r, int& mg, int& eg) {
    int enemy = 1 - colour;
    int attackers =
        pawn_in_view(colour, enemy, f - 1, r - 1) + pawn_in_view(colour, enemy, f + 1, r - 1);
    int defenders =
        pawn_in_view(colour, colour, f - 1, r + 1) + pawn_in_view(colour, colour, f + 1, r + 1);
    if (attackers > defenders) return;
    int sentries = 0, supporters = 0;
    for (int nf = f - 1; nf <= f + 1; nf += 2)
        for (int row = 1; row < 7; ++row) {
            if (row < r)
                sentries += pawn_in_view(colour, enemy, nf, row);
            else
                supporters += pawn_in_view(colour, colour, nf, row);
        }
    if (sentries > supporters) return;
    int k = passed_pawn_factor[7 - r] + 1;
    mg += 5 * k;
    eg += 10 * k;
}

// Both parts of the pawn term of the colour's pawn on sq, piece-square value included.
template <int colour> void pawn_term(int sq, int& mg, int& eg) {
    int v = view_square(colour, sq);
    int r = square_row(v), f = square_file(v);
    assert(r >= 1 && r <= 6);
    bool free_file = enemy_rear_row(colour, f) > r;
    mg             = pawn_pst[v];
    eg             = pawn_pst[v] + 20;
    if (own_rear_row(colour, f) > r) {
        int d = doubled_pawn_penalty[v];
        mg -= d;
        eg -= 2 * d;
    }
    int L = own_rear_row(colour, f - 1), R = own_rear_row(colour, f + 1);
    bool isolated = L == 0 && R == 0;
    if (isolated) {
        int i = isolated_pawn_penalty[v];
        mg -= i;
        eg -= 2 * i;
        if (!free_file) return;
        mg -= i;
    } else if (L < r && R < r && is_backward<colour>(f, r, L, R)) {
        int b = backward_pawn_penalty[v];
        mg -= b;
        eg -= b;
        if (free_file) mg -= b;
    }
    if (free_file) {
        bool passed = enemy_rear_row(colour, f - 1) >= r && enemy_rear_row(colour, f + 1) >= r;
        if (passed)
            passed_bonus<colour>(f, r, isolated, mg, eg);
        else
            candidate_bonus<colour>(f, r, mg, eg);
    }
    if (isolated) return;
    if (pawn_file_rows[colour][f + 1] == pawn_file_rows[colour][f]) {
        mg += pawn_duo_bonus[v];
        eg += pawn_duo_bonus[v];
    }
}

} // namespace

void eval_pawn_white_full(int square, int* out) {
    pawn_term<WHITE>(square, out[0], out[1]);
}

void eval_pawn_black_full(int square, int* out) {
    pawn_term<BLACK>(square, out[0], out[1]);
}

int eval_pawn_white(int square) {
    int mg, eg;
    pawn_term<WHITE>(square, mg, eg);
    return eg - pawn_pst[square];
}

int eval_pawn_black(int square) {
    int mg, eg;
    pawn_term<BLACK>(square, mg, eg);
    return eg - pawn_pst[flip_square(square)];
}
