// Constant tables of the evaluation: piece-square values, pawn-structure penalties, mobility,
// king zone and attack curve, and the bounded look-up used for count-indexed tables.
#pragma once

#include <cassert>

#include "board.h"

// Square tables have 64 entries, index 0 = a8, written from White's side; Black reads them at
// flip_square(sq). Tables marked "both colours" are the same seen from either side.
constexpr int flip_square(int sq) {
    return sq ^ 56;
}
// The colour's view of a square: White's squares as they are, Black's mirrored top to bottom.
constexpr int view_square(int colour, int sq) {
    return colour == WHITE ? sq : flip_square(sq);
}

// Entry index of table; the index is a count that the board bounds, so a debug build asserts
// it and a release build keeps it inside the table.
template <int N> inline int table_at(const int (&table)[N], int index) {
    assert(index >= 0 && index < N);
    return table[index < 0 ? 0 : index >= N ? N - 1 : index];
}

extern const int square_color[64]; // 0 on a8, alternating (both colours)

// Pawn structure.
extern const int pawn_pst[64];
extern const int doubled_pawn_penalty[64];     // both colours
extern const int (&isolated_pawn_penalty)[64]; // both colours
extern const int backward_pawn_penalty[64];    // both colours
extern const int pawn_duo_bonus[64];
extern const int passed_pawn_factor[8]; // by rank - 1 from the pawn's own side

// Material balance.
extern const int bishop_pair_bonus[17]; // by the number of pawns on the board
extern const int eval_penalties[11];    // 0..8 lone bishop by own pawns on its colour; 9, 10 pairs
constexpr int KNIGHT_PAIR_PENALTY = 9;  // index into eval_penalties
constexpr int ROOK_PAIR_PENALTY   = 10;

// Pieces.
extern const int knight_mobility_bonus[9];
extern const int bishop_mobility_bonus[16];
extern const int rook_mobility_mg[16];
extern const int rook_mobility_eg[16];
extern const int queen_mobility_mg[32];
extern const int queen_mobility_eg[32];
extern const int knight_pawn_bonus[9]; // by own pawn count
extern const int rook_pawn_bonus[9];
extern const int knight_tropism[9]; // by distance to the enemy king
extern const int rook_tropism[9];
extern const int queen_tropism[9];

extern const int knight_pst_mg[64];
extern const int knight_pst_eg[64]; // both colours
extern const int bishop_pst_mg[64];
extern const int bishop_pst_eg[64]; // both colours
extern const int rook_pst_mg[64];   // both colours
extern const int queen_pst_mg[64];
extern const int queen_pst_eg[64]; // both colours
extern const int king_pst_mg[64];
extern const int king_pst_eg[64]; // both colours
extern const int knight_outpost[64];

// King safety.
extern const int king_zone_units[64];
extern const int king_attack_curve[100];
extern const int shelter_outer_file[4][4]; // [own pawn class][enemy pawn class]
extern const int shelter_inner_file[4][4];
