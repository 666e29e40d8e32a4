// Pawn structure: the per-file pawn summary, the list of occupied squares, the pawn terms.
#pragma once

#include <cstdint>

#include "board.h"

// Occupied squares (both colours, kings included) in square order; rebuilt by scan_pawn_files.
extern int piece_list[64];
extern int piece_list_count;

// [colour][file + 1], entries 0 and 9 are borders. White: highest row of a White pawn on the
// file, 0 none; Black: lowest row of a Black pawn, 7 none. Each is the side's rearmost pawn.
extern int pawn_file_rows[2][10];
// [colour] the squares of that colour's pawns (bit n = square n); rebuilt by scan_pawn_files.
extern uint64_t pawn_set[2];

// Row, in the colour's view (0 = its promotion rank, 7 = its back rank), of the colour's
// rearmost pawn on file (-1..8 allowed); 0 when there is none.
inline int own_rear_row(int colour, int file) {
    int e = pawn_file_rows[colour][file + 1];
    return colour == WHITE ? e : 7 - e;
}
// Row, in the colour's view, of the enemy's rearmost pawn on file; 7 when there is none.
inline int enemy_rear_row(int colour, int file) {
    int e = pawn_file_rows[1 - colour][file + 1];
    return colour == WHITE ? e : 7 - e;
}

// 1 when a pawn of colour owner stands on the square at file and row of viewer's view; 0 also
// off the board.
int pawn_in_view(int viewer, int owner, int file, int row);

// Fills pawn_file_rows and piece_list from the board.
void scan_pawn_files();

// Pawn term of the pawn on square: out[0] middlegame, out[1] endgame part.
void eval_pawn_white_full(int square, int* out);
void eval_pawn_black_full(int square, int* out);
// Endgame-path pawn term, without the piece-square value.
int eval_pawn_white(int square);
int eval_pawn_black(int square);
