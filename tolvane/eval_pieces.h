// Piece terms: piece-square values, mobility, outposts, rook files, development, king shelter,
// the king-attack tally and king safety, trapped bishops.
#pragma once

// Middlegame path: adds the pawn, piece, mobility and shelter terms to the four sums.
void eval_pieces();
// Endgame path: adds the endgame values of the same terms to eval_white / eval_black.
void eval_pieces_light();

// Mobility counts of the piece on square; each also adds to the enemy king's attack units
// when that king's attacks are tallied.
int knight_mobility(int square);
int bishop_mobility(int square);
int rook_mobility(int square);
int queen_mobility(int square);

// Outpost bonus of the knight on square (0 where the square is no outpost).
int knight_outpost_bonus(int square);

// Pawn-shelter term of the king of that colour standing on square.
int white_king_shelter(int square);
int black_king_shelter(int square);

// Middlegame path: adds the king-attack terms to eval_white / eval_black.
void eval_king_safety();
// Subtracts 160 for a bishop shut in on a7/b8/h7/g8 (a2/b1/h2/g1) by two enemy pawns.
void eval_trapped_bishops();
