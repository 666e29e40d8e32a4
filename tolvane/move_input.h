// Move text from the interface: turned into a generated move and played.
#pragma once

// Plays text ("e2e4", "e7e8q", "O-O", "O-O-O", king takes own rook) when legal; otherwise
// prints "Illegal move: ..." or "Error (unknown command): ..." and changes nothing.
// Returns 1 when the move was made.
int parse_and_make_move(const char* text);
// 1 when parse_and_make_move takes text as a move ("O-O", "O-O-O", or a file letter, a digit,
// a file letter and a digit), whether or not the move is legal.
int is_move_text(const char* text);
// Type 2..8 implied by the text and the board for from -> to, or 0. Squares must be on the board.
int move_type_from_text(int from, int to, const char* text);
