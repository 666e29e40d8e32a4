// Constant tables of the evaluation. Square tables: index 0 = a8, rows from rank 8 down to
// rank 1, seen from White's side (Black reads them at flip_square).
#include "eval_tables.h"

// Square colours: a8 = 0, then alternating along ranks and files.
const int square_color[64] = {
    // a  b  c  d  e  f  g  h
    0, 1, 0, 1, 0, 1, 0, 1, // 8
    1, 0, 1, 0, 1, 0, 1, 0, // 7
    0, 1, 0, 1, 0, 1, 0, 1, // 6
    1, 0, 1, 0, 1, 0, 1, 0, // 5
    0, 1, 0, 1, 0, 1, 0, 1, // 4
    1, 0, 1, 0, 1, 0, 1, 0, // 3
    0, 1, 0, 1, 0, 1, 0, 1, // 2
    1, 0, 1, 0, 1, 0, 1, 0, // 1
};

// ---- Pawn structure -------------------------------------------------------------------------

// Pawn advance: grows towards the centre files and with every rank gained; d2/e2 slightly bad.
const int pawn_pst[64] = {
    //  a   b   c   d   e   f   g   h
    0, 0,  0,  0,  0,  0,  0,  0, // 8
    5, 10, 15, 20, 20, 15, 10, 5, // 7
    4, 8,  12, 16, 16, 12, 8,  4, // 6
    3, 6,  9,  12, 12, 9,  6,  3, // 5
    2, 4,  6,  8,  8,  6,  4,  2, // 4
    1, 2,  3,  4,  4,  3,  2,  1, // 3
    0, 0,  0,  -5, -5, 0,  0,  0, // 2
    0, 0,  0,  0,  0,  0,  0,  0, // 1
};

// Doubled pawn: 10 on the centre files, 8 elsewhere (subtracted, twice in the endgame part).
const int doubled_pawn_penalty[64] = {
    // a  b  c  d   e   f  g  h
    0, 0, 0, 0,  0,  0, 0, 0, // 8
    8, 8, 8, 10, 10, 8, 8, 8, // 7
    8, 8, 8, 10, 10, 8, 8, 8, // 6
    8, 8, 8, 10, 10, 8, 8, 8, // 5
    8, 8, 8, 10, 10, 8, 8, 8, // 4
    8, 8, 8, 10, 10, 8, 8, 8, // 3
    8, 8, 8, 10, 10, 8, 8, 8, // 2
    0, 0, 0, 0,  0,  0, 0, 0, // 1
};

// Isolated pawn: the same values as the doubled-pawn table.
const int (&isolated_pawn_penalty)[64] = doubled_pawn_penalty;

// Backward pawn: 6 on the rook files, 8 on b, c, f, g, 10 on d and e.
const int backward_pawn_penalty[64] = {
    // a  b  c  d   e   f  g  h
    0, 0, 0, 0,  0,  0, 0, 0, // 8
    6, 8, 8, 10, 10, 8, 8, 6, // 7
    6, 8, 8, 10, 10, 8, 8, 6, // 6
    6, 8, 8, 10, 10, 8, 8, 6, // 5
    6, 8, 8, 10, 10, 8, 8, 6, // 4
    6, 8, 8, 10, 10, 8, 8, 6, // 3
    6, 8, 8, 10, 10, 8, 8, 6, // 2
    0, 0, 0, 0,  0,  0, 0, 0, // 1
};

// Pawns side by side: the further up, the more.
const int pawn_duo_bonus[64] = {
    //  a   b   c   d   e   f   g   h
    0,  0,  0,  0,  0,  0,  0,  0,  // 8
    10, 10, 10, 10, 10, 10, 10, 10, // 7
    6,  6,  6,  6,  6,  6,  6,  6,  // 6
    3,  3,  3,  3,  3,  3,  3,  3,  // 5
    2,  2,  2,  2,  2,  2,  2,  2,  // 4
    2,  2,  2,  2,  2,  2,  2,  2,  // 3
    2,  2,  2,  2,  2,  2,  2,  2,  // 2
    0,  0,  0,  0,  0,  0,  0,  0,  // 1
};

// Passed-pawn weight by the pawn's rank - 1 counted from its own side (rank 4 -> 1, rank 7 -> 10).
const int passed_pawn_factor[8] = {0, 0, 0, 1, 3, 6, 10, 0};

// ---- Material balance -----------------------------------------------------------------------

// Bishop pair: worth more the fewer pawns block the board.
const int bishop_pair_bonus[17] = {
    // pawns: 0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15  16
    50, 50, 50, 50, 50, 45, 45, 40, 40, 35, 35, 30, 30, 30, 30, 30, 30};

// Entries 0..8: added for a lone bishop by the number of own pawns on its square colour;
// entry 9 is subtracted for a knight pair, entry 10 for a rook pair.
const int eval_penalties[11] = {
    // 0  1   2    3    4    5    6     7     8   NN  RR
    0, 0, -30, -45, -60, -75, -90, -105, -120, 8, 16};

// ---- Pieces ---------------------------------------------------------------------------------

// Mobility by the number of counted squares.
const int knight_mobility_bonus[9]  = {-10, -4, 2, 8, 14, 18, 22, 24, 25};
const int bishop_mobility_bonus[16] = {-20, -10, 0,  10, 20, 30, 38, 44,
                                       48,  52,  54, 57, 58, 59, 60, 60};
const int rook_mobility_mg[16]  = {-12, -8, -4, 0, 4, 8, 11, 14, 16, 18, 19, 20, 21, 22, 23, 24};
const int rook_mobility_eg[16]  = {-20, -12, -4, 4, 12, 20, 28, 36, 44, 50, 54, 56, 57, 58, 59, 60};
const int queen_mobility_mg[32] = {-10, -8, -6, -4, -2, 0,  2,  4,  6,  8,  10, 12, 13, 14, 15, 16,
                                   16,  16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16};
const int queen_mobility_eg[32] = {-20, -15, -10, -5, 0,  5,  10, 15, 19, 23, 27,
                                   29,  30,  30,  30, 30, 30, 30, 30, 30, 30, 30,
                                   30,  30,  30,  30, 30, 30, 30, 30, 30, 30};

// By the side's own pawn count 0..8: knights gain with pawns, rooks lose.
const int knight_pawn_bonus[9] = {-20, -16, -12, -8, -4, 0, 4, 8, 12};
const int rook_pawn_bonus[9]   = {15, 12, 9, 6, 3, 0, -3, -6, -9};

// By king distance 0..8 to the enemy king.
const int knight_tropism[9] = {0, 2, 2, 2, 0, 0, 0, 0, 0};
const int rook_tropism[9]   = {0, 2, 2, 1, 0, 0, 0, 0, 0};
const int queen_tropism[9]  = {0, 3, 2, 2, 1, 0, 0, 0, 0};

// Knight, middlegame: dismal in the corners and at home, best on the centre of ranks 5 and 6.
const int knight_pst_mg[64] = {
    //   a    b    c    d    e    f    g     h
    -135, -25, -15, -10, -10, -15, -25, -135, // 8
    -20,  0,   10,  15,  15,  10,  0,   -20,  // 7
    -5,   5,   15,  20,  20,  15,  5,   -5,   // 6
    -5,   5,   15,  20,  20,  15,  5,   -5,   // 5
    -10,  0,   10,  15,  15,  10,  0,   -10,  // 4
    -20,  -5,  5,   8,   8,   5,   -5,  -20,  // 3
    -35,  -20, -10, -5,  -5,  -10, -20, -35,  // 2
    -50,  -40, -30, -25, -25, -30, -40, -50,  // 1
};

// Knight, endgame: centralisation, -40 in the corners to 10 in the centre.
const int knight_pst_eg[64] = {
    //  a    b    c    d    e    f    g    h
    -40, -30, -20, -15, -15, -20, -30, -40, // 8
    -30, -20, -10, -5,  -5,  -10, -20, -30, // 7
    -20, -10, 0,   5,   5,   0,   -10, -20, // 6
    -15, -5,  5,   10,  10,  5,   -5,  -15, // 5
    -15, -5,  5,   10,  10,  5,   -5,  -15, // 4
    -20, -10, 0,   5,   5,   0,   -10, -20, // 3
    -30, -20, -10, -5,  -5,  -10, -20, -30, // 2
    -40, -30, -20, -15, -15, -20, -30, -40, // 1
};

// Bishop, middlegame: undeveloped on rank 1, central diagonals best, long-diagonal b2/g2 good.
const int bishop_pst_mg[64] = {
    //  a    b    c    d    e    f    g    h
    -8,  -4,  -2,  0,   0,   -2,  -4,  -8,  // 8
    -6,  2,   0,   2,   2,   0,   2,   -6,  // 7
    -4,  0,   4,   4,   4,   4,   0,   -4,  // 6
    -4,  0,   2,   8,   8,   2,   0,   -4,  // 5
    -4,  0,   2,   8,   8,   2,   0,   -4,  // 4
    -4,  2,   4,   2,   2,   4,   2,   -4,  // 3
    -6,  4,   0,   0,   0,   0,   4,   -6,  // 2
    -18, -18, -16, -14, -14, -16, -18, -18, // 1
};

// Bishop, endgame: centralisation, -18 in the corners to 6 in the centre.
const int bishop_pst_eg[64] = {
    //  a    b    c   d   e   f    g    h
    -18, -12, -9, -6, -6, -9, -12, -18, // 8
    -12, -6,  -3, 0,  0,  -3, -6,  -12, // 7
    -9,  -3,  0,  3,  3,  0,  -3,  -9,  // 6
    -6,  0,   3,  6,  6,  3,  0,   -6,  // 5
    -6,  0,   3,  6,  6,  3,  0,   -6,  // 4
    -9,  -3,  0,  3,  3,  0,  -3,  -9,  // 3
    -12, -6,  -3, 0,  0,  -3, -6,  -12, // 2
    -18, -12, -9, -6, -6, -9, -12, -18, // 1
};

// Rook, middlegame: by file only, the centre files best.
const int rook_pst_mg[64] = {
    // a   b  c  d  e  f  g   h
    -6, -3, 0, 3, 3, 0, -3, -6, // 8
    -6, -3, 0, 3, 3, 0, -3, -6, // 7
    -6, -3, 0, 3, 3, 0, -3, -6, // 6
    -6, -3, 0, 3, 3, 0, -3, -6, // 5
    -6, -3, 0, 3, 3, 0, -3, -6, // 4
    -6, -3, 0, 3, 3, 0, -3, -6, // 3
    -6, -3, 0, 3, 3, 0, -3, -6, // 2
    -6, -3, 0, 3, 3, 0, -3, -6, // 1
};

// Queen, middlegame: -5 on the own back rank, 0 elsewhere.
const int queen_pst_mg[64] = {
    // a   b   c   d   e   f   g   h
    0,  0,  0,  0,  0,  0,  0,  0,  // 8
    0,  0,  0,  0,  0,  0,  0,  0,  // 7
    0,  0,  0,  0,  0,  0,  0,  0,  // 6
    0,  0,  0,  0,  0,  0,  0,  0,  // 5
    0,  0,  0,  0,  0,  0,  0,  0,  // 4
    0,  0,  0,  0,  0,  0,  0,  0,  // 3
    0,  0,  0,  0,  0,  0,  0,  0,  // 2
    -5, -5, -5, -5, -5, -5, -5, -5, // 1
};

// Queen, endgame: centralisation, -24 in the corners to 8 in the centre.
const int queen_pst_eg[64] = {
    //  a    b    c    d   e   f    g    h
    -24, -16, -12, -8, -8, -12, -16, -24, // 8
    -16, -8,  -4,  0,  0,  -4,  -8,  -16, // 7
    -12, -4,  0,   4,  4,  0,   -4,  -12, // 6
    -8,  0,   4,   8,  8,  4,   0,   -8,  // 5
    -8,  0,   4,   8,  8,  4,   0,   -8,  // 4
    -12, -4,  0,   4,  4,  0,   -4,  -12, // 3
    -16, -8,  -4,  0,  0,  -4,  -8,  -16, // 2
    -24, -16, -12, -8, -8, -12, -16, -24, // 1
};

// King, middlegame: safe behind its pawns on b1/g1, worse with every step up the board.
const int king_pst_mg[64] = {
    //  a    b    c    d    e    f    g    h
    -70, -60, -80, -90, -90, -80, -60, -70, // 8
    -70, -60, -80, -90, -90, -80, -60, -70, // 7
    -60, -50, -70, -80, -80, -70, -50, -60, // 6
    -50, -40, -60, -70, -70, -60, -40, -50, // 5
    -30, -20, -40, -50, -50, -40, -20, -30, // 4
    0,   10,  -10, -25, -25, -10, 10,  0,   // 3
    30,  40,  20,  0,   0,   20,  40,  30,  // 2
    40,  50,  30,  10,  10,  30,  50,  40,  // 1
};

// King, endgame: centralisation, -72 in the corners to 24 in the centre.
const int king_pst_eg[64] = {
    //  a    b    c    d    e    f    g    h
    -72, -48, -36, -24, -24, -36, -48, -72, // 8
    -48, -24, -12, 0,   0,   -12, -24, -48, // 7
    -36, -12, 0,   12,  12,  0,   -12, -36, // 6
    -24, 0,   12,  24,  24,  12,  0,   -24, // 5
    -24, 0,   12,  24,  24,  12,  0,   -24, // 4
    -36, -12, 0,   12,  12,  0,   -12, -36, // 3
    -48, -24, -12, 0,   0,   -12, -24, -48, // 2
    -72, -48, -36, -24, -24, -36, -48, -72, // 1
};

// Knight outpost value per defending own pawn, on c6..f6 and b5..g5, b4..g4.
const int knight_outpost[64] = {
    // a  b  c  d   e   f  g  h
    0, 0, 0, 0,  0,  0, 0, 0, // 8
    0, 0, 0, 0,  0,  0, 0, 0, // 7
    0, 0, 4, 5,  5,  4, 0, 0, // 6
    0, 2, 5, 10, 10, 5, 2, 0, // 5
    0, 2, 5, 10, 10, 5, 2, 0, // 4
    0, 0, 0, 0,  0,  0, 0, 0, // 3
    0, 0, 0, 0,  0,  0, 0, 0, // 2
    0, 0, 0, 0,  0,  0, 0, 0, // 1
};

// ---- King safety ----------------------------------------------------------------------------

// Attack units a king collects just by where it stands.
const int king_zone_units[64] = {
    // a  b  c  d  e  f  g  h
    4, 4, 4, 4, 4, 4, 4, 4, // 8
    4, 4, 4, 4, 4, 4, 4, 4, // 7
    4, 4, 4, 4, 4, 4, 4, 4, // 6
    4, 4, 4, 4, 4, 4, 4, 4, // 5
    4, 4, 4, 4, 4, 4, 4, 4, // 4
    4, 3, 3, 3, 3, 3, 3, 4, // 3
    2, 1, 1, 1, 1, 1, 1, 2, // 2
    2, 0, 0, 0, 0, 0, 0, 2, // 1
};

// Attacker's bonus by king-attack units 0..99: slow start, steep middle, 500 from 61 on.
const int king_attack_curve[100] = {
    0,   0,   1,   2,   3,   5,   7,   9,   12,  15,  // 0
    18,  22,  26,  30,  35,  39,  44,  50,  56,  62,  // 10
    68,  75,  82,  85,  89,  97,  105, 113, 122, 131, // 20
    140, 150, 169, 180, 191, 202, 213, 225, 237, 248, // 30
    260, 272, 283, 295, 307, 319, 330, 342, 354, 366, // 40
    377, 389, 401, 412, 424, 436, 448, 459, 471, 483, // 50
    494, 500, 500, 500, 500, 500, 500, 500, 500, 500, // 60
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, // 70
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, // 80
    500, 500, 500, 500, 500, 500, 500, 500, 500, 500, // 90
};

// Pawn shelter of one file beside a castled king. Rows: own rearmost pawn on rank 2, on rank 3,
// none, further up; columns: enemy rearmost pawn none, on rank 3, on rank 4, anywhere else.
const int shelter_outer_file[4][4] = {
    // none  r3   r4  else
    {-15, -10, -5, 0},    // rank 2
    {-25, -20, -15, -10}, // rank 3
    {-40, -35, -30, -25}, // none
    {-35, -30, -25, -20}, // further up
};
const int shelter_inner_file[4][4] = {
    // none  r3   r4  else
    {-7, -5, -2, 0},      // rank 2
    {-12, -10, -7, -5},   // rank 3
    {-20, -17, -15, -12}, // none
    {-17, -15, -12, -10}, // further up
};
