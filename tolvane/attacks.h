// Attack tests on the board arrays, and the 10 x 12 mailbox tables shared with other modules.
#pragma once

#include <cstdint>

// 10 x 12 cell -> square 0..63, -1 on the border; cell = 10 * (row + 2) + file + 1.
extern const int mailbox120[120];
// square -> 10 x 12 cell.
extern const int mailbox64[64];
// Steps in 10 x 12 cells per piece kind, zero-filled (pawns have none).
extern const int piece_offsets[6][8];

// 1 when a piece of colour 1 - side attacks square (its own contents ignored). Reads the board
// arrays, king_square and piece_counts, which must match the board.
int square_attacked(int square, int side);
// 1 when side's king is attacked.
int in_check(int side);
// square_attacked with the attacker's king left out.
int square_attacked_no_king(int square, int side);
// The square of a piece that checks side's king (one of them in a double check), or -1.
int checking_piece(int side);
// The men of side that stand alone between side's king and an enemy bishop, rook or queen on
// a line it moves along (pinned: they may move only along that line).
uint64_t pinned_men(int side);
