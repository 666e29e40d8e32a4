// Static evaluation: the driver, its running sums, the material-balance terms and scaling.
#pragma once

#include <cstdint>

// Running sums, rebuilt by every evaluate. Two-entry arrays are indexed by colour.
extern int eval_white; // endgame path: White's score; middlegame path: scratch, then the total
extern int eval_black;
extern int eval_white_mg, eval_white_eg, eval_black_mg, eval_black_eg; // middlegame path
extern int king_attack_units[2];                                       // [colour of the king]
extern int king_attack_counted[2]; // 1 when attacks on that king are tallied
extern int bishop_square_color[2]; // square colour of the side's last seen bishop

// Lazy exit: on once a search has started; the margin follows the mean |score - material| of
// the full evaluations since reset_lazy_margin, plus 16.
extern int lazy_eval_on;
extern int lazy_margin;
extern int64_t lazy_margin_sum;
extern int64_t lazy_margin_count;

// Restarts the lazy-margin statistics (sum 0, count 1); called when a search starts.
void reset_lazy_margin();

// Score of the current position in centipawns for the side to move. May return alpha or beta
// at once when the material alone lies that far outside the window (lazy exit).
int evaluate(int alpha, int beta);

// Adds the material-balance bonuses (minor pieces against pawns, lone queen) to eval_white /
// eval_black.
void eval_imbalance();

// 1 when the men on the board form one of the drawish small-material configurations.
int drawish_material();

// Endgame scalings of the endgame path, on the current board: 16 or 8 when both sides have a lone
// bishop with pawns (opposite or same colours with nearly equal pawns), else 0; and 1 when the rook
// ending is halved.
int bishop_ending_divisor();
int rook_ending_halved();
