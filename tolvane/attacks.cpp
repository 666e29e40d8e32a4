// Attack tests walking rays on the board arrays; knights through the 10 x 12 mailbox.
#include "attacks.h"

#include "board.h"

// clang-format off
const int mailbox120[120] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1,  0,  1,  2,  3,  4,  5,  6,  7, -1,
    -1,  8,  9, 10, 11, 12, 13, 14, 15, -1,
    -1, 16, 17, 18, 19, 20, 21, 22, 23, -1,
    -1, 24, 25, 26, 27, 28, 29, 30, 31, -1,
    -1, 32, 33, 34, 35, 36, 37, 38, 39, -1,
    -1, 40, 41, 42, 43, 44, 45, 46, 47, -1,
    -1, 48, 49, 50, 51, 52, 53, 54, 55, -1,
    -1, 56, 57, 58, 59, 60, 61, 62, 63, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

const int mailbox64[64] = {
    21, 22, 23, 24, 25, 26, 27, 28,
    31, 32, 33, 34, 35, 36, 37, 38,
    41, 42, 43, 44, 45, 46, 47, 48,
    51, 52, 53, 54, 55, 56, 57, 58,
    61, 62, 63, 64, 65, 66, 67, 68,
    71, 72, 73, 74, 75, 76, 77, 78,
    81, 82, 83, 84, 85, 86, 87, 88,
    91, 92, 93, 94, 95, 96, 97, 98,
};

const int piece_offsets[6][8] = {
    //  steps in 10 x 12 cells
    {  0,   0,   0,  0, 0,  0,  0,  0}, // pawn
    {-21, -19, -12, -8, 8, 12, 19, 21}, // knight
    {-11,  -9,   9, 11, 0,  0,  0,  0}, // bishop
    {-10,  -1,   1, 10, 0,  0,  0,  0}, // rook
    {-11, -10,  -9, -1, 1,  9, 10, 11}, // queen
    {-11, -10,  -9, -1, 1,  9, 10, 11}, // king
};
// clang-format on

namespace {

// Next square from sq in 8 x 8 direction dir, or -1 at the edge.
inline int ray_step(int sq, int dir) {
    int next = sq + dir;
    if (next < 0 || next > 63) return -1;
    int df = square_file(next) - square_file(sq);
    if (df > 1 || df < -1) return -1; // wrapped to the other edge
    return next;
}

// Whether the first piece along dir from square attacks it: a piece of attacker's colour of
// kind far_a or far_b at any distance, or one that near(kind) accepts on the first step.
template <typename NearTest>
inline int ray_attacks(int square, int dir, int attacker, int far_a, int far_b, NearTest near) {
    int sq = ray_step(square, dir);
    if (sq < 0) return 0;
    if (board_piece[sq] != NO_PIECE) {
        if (board_color[sq] != attacker) return 0;
        int k = board_piece[sq];
        return k == far_a || k == far_b || near(k);
    }
    while ((sq = ray_step(sq, dir)) >= 0) {
        if (board_piece[sq] == NO_PIECE) continue;
        int k = board_piece[sq];
        return board_color[sq] == attacker && (k == far_a || k == far_b);
    }
    return 0;
}

int attacked(int square, int side, int with_king) {
    int attacker = 1 - side;
    // Pawn capture directions towards square: a White pawn stands on +7 / +9 of it.
    int pawn_dir_a = side == BLACK ? 9 : -9, pawn_dir_b = side == BLACK ? 7 : -7;
    static const int diagonals[4]   = {9, 7, -9, -7};
    static const int orthogonals[4] = {8, -1, 1, -8};
    for (int dir : diagonals) {
        bool pawn_dir = dir == pawn_dir_a || dir == pawn_dir_b;
        if (ray_attacks(square, dir, attacker, BISHOP, QUEEN,
                        [&](int k) { return (with_king && k == KING) || (pawn_dir && k == PAWN); }))
            return 1;
    }
    int cell = mailbox64[square];
    for (int i = 0; i < 8; ++i) {
        int target = mailbox120[cell + piece_offsets[KNIGHT][i]];
        if (target >= 0 && board_piece[target] == KNIGHT && board_color[target] == attacker)
            return 1;
    }
    for (int dir : orthogonals)
        if (ray_attacks(square, dir, attacker, ROOK, QUEEN,
                        [&](int k) { return with_king && k == KING; }))
            return 1;
    return 0;
}

} // namespace

int square_attacked(int square, int side) {
    return attacked(square, side, 1);
}

int in_check(int side) {
    return attacked(king_square[side], side, 1);
}

int square_attacked_no_king(int square, int side) {
    return attacked(square, side, 0);
}
