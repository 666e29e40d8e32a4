// FEN text of test positions given as squares of an endgame's men.
#ifndef TB_POSITION_TEXT_H
#define TB_POSITION_TEXT_H

#include "ref_index.h"

#include <string>

// FEN of the endgame's men ("kqkr": White's king and queen, Black's king and rook) on the
// squares of p (a1 = 0), side to move 0 White / 1 Black, no castling, no en passant.
// Empty when two men share a square.
std::string position_fen(const std::string& endgame, const ref_position& p, int side);

#endif
