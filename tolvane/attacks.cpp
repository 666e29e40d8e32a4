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

// First occupied square within n steps of dir from sq, or -1.
template <int DIR> inline int first_occupied(int sq, int n) {
    for (; n > 0; --n) {
        sq += DIR;
        if (board_piece[sq] != NO_PIECE) return sq;
    }
    return -1;
}

// The first piece within n steps of DIR from square when it is the attacker's slider of kind
// far or a queen, else -1.
template <int DIR> inline int ray_attacker(int square, int n, int attacker, int far) {
    int sq = first_occupied<DIR>(square, n);
    if (sq < 0 || board_color[sq] != attacker) return -1;
    int k = board_piece[sq];
    return k == far || k == QUEEN ? sq : -1;
}

// The square of a piece of colour 1 - side that attacks square, or -1 (the first found: pawns,
// the king, knights, then the diagonal and the straight lines). The king attacks the squares
// next to its own (the first step of every ray); each slider ray is walked to its edge, the
// number of steps coming from the square's file and row, and only for slider kinds the
// attacker has.
template <bool WITH_KING> int find_attacker(int square, int side) {
    const int attacker = 1 - side;
    const int file = square_file(square), row = square_row(square);
    const int west = file, east = 7 - file, north = row, south = 7 - row; // north: towards rank 8
    auto steps = [](int a, int b) { return a < b ? a : b; };
    // Pawns that capture onto the square: a White pawn stands one row towards rank 1.
    if (attacker == WHITE) {
        if (south && west && board_piece[square + 7] == PAWN && board_color[square + 7] == WHITE)
            return square + 7;
        if (south && east && board_piece[square + 9] == PAWN && board_color[square + 9] == WHITE)
            return square + 9;
    } else if (attacker == BLACK) {
        if (north && west && board_piece[square - 9] == PAWN && board_color[square - 9] == BLACK)
            return square - 9;
        if (north && east && board_piece[square - 7] == PAWN && board_color[square - 7] == BLACK)
            return square - 7;
    } else {
        return -1;
    }
    if (WITH_KING) {
        int king = king_square[attacker];
        int df = square_file(king) - file, dr = square_row(king) - row;
        if (df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && (df | dr) != 0) return king;
    }
    if (piece_counts[attacker][KNIGHT]) {
        const int cell = mailbox64[square];
        for (int i = 0; i < 8; ++i) {
            int t = mailbox120[cell + piece_offsets[KNIGHT][i]];
            if (t >= 0 && board_piece[t] == KNIGHT && board_color[t] == attacker) return t;
        }
    }
    int sq = -1;
    if (piece_counts[attacker][BISHOP] + piece_counts[attacker][QUEEN] > 0 &&
        ((sq = ray_attacker<9>(square, steps(south, east), attacker, BISHOP)) >= 0 ||
         (sq = ray_attacker<7>(square, steps(south, west), attacker, BISHOP)) >= 0 ||
         (sq = ray_attacker<-9>(square, steps(north, west), attacker, BISHOP)) >= 0 ||
         (sq = ray_attacker<-7>(square, steps(north, east), attacker, BISHOP)) >= 0))
        return sq;
    if (piece_counts[attacker][ROOK] + piece_counts[attacker][QUEEN] > 0 &&
        ((sq = ray_attacker<8>(square, south, attacker, ROOK)) >= 0 ||
         (sq = ray_attacker<-1>(square, west, attacker, ROOK)) >= 0 ||
         (sq = ray_attacker<1>(square, east, attacker, ROOK)) >= 0 ||
         (sq = ray_attacker<-8>(square, north, attacker, ROOK)) >= 0))
        return sq;
    return -1;
}

// The man of side first met from king along DIR (within n steps) when the next piece beyond it
// is an enemy slider of kind far or a queen, as a set; else the empty set.
template <int DIR> inline uint64_t pinned_on_ray(int king, int n, int side, int far) {
    int sq = king;
    for (; n > 0; --n) {
        sq += DIR;
        if (board_piece[sq] != NO_PIECE) break;
    }
    if (n == 0 || board_color[sq] != side) return 0;
    const int own = sq;
    while (--n > 0) {
        sq += DIR;
        int k = board_piece[sq];
        if (k == NO_PIECE) continue;
        return board_color[sq] != side && (k == far || k == QUEEN) ? square_bit(own) : 0;
    }
    return 0;
}

} // namespace

uint64_t pinned_men(int side) {
    const int enemy = 1 - side, king = king_square[side];
    const int file = square_file(king), row = square_row(king);
    const int west = file, east = 7 - file, north = row, south = 7 - row;
    auto steps      = [](int a, int b) { return a < b ? a : b; };
    uint64_t pinned = 0;
    if (piece_counts[enemy][BISHOP] + piece_counts[enemy][QUEEN] > 0)
        pinned |= pinned_on_ray<9>(king, steps(south, east), side, BISHOP) |
                  pinned_on_ray<7>(king, steps(south, west), side, BISHOP) |
                  pinned_on_ray<-9>(king, steps(north, west), side, BISHOP) |
                  pinned_on_ray<-7>(king, steps(north, east), side, BISHOP);
    if (piece_counts[enemy][ROOK] + piece_counts[enemy][QUEEN] > 0)
        pinned |=
            pinned_on_ray<8>(king, south, side, ROOK) | pinned_on_ray<-1>(king, west, side, ROOK) |
            pinned_on_ray<1>(king, east, side, ROOK) | pinned_on_ray<-8>(king, north, side, ROOK);
    return pinned;
}

int square_attacked(int square, int side) {
    return find_attacker<true>(square, side) >= 0;
}

int in_check(int side) {
    return find_attacker<true>(king_square[side], side) >= 0;
}

int square_attacked_no_king(int square, int side) {
    return find_attacker<false>(square, side) >= 0;
}

int checking_piece(int side) {
    return find_attacker<true>(king_square[side], side);
}
