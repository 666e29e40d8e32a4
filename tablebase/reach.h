// Attack lists and the 64-by-64 reach table of the piece kinds on an empty board.
#ifndef GTB_REACH_H
#define GTB_REACH_H

#include <cstdint>

// Piece-kind bits of the reach table.
enum {
    GTB_REACH_WPAWN  = 1,
    GTB_REACH_BPAWN  = 2,
    GTB_REACH_KNIGHT = 4,
    GTB_REACH_BISHOP = 8,
    GTB_REACH_ROOK   = 16,
    GTB_REACH_QUEEN  = 32,
    GTB_REACH_KING   = 64
};

// reach[from][to]: kinds that attack 'to' from 'from' on an empty board.
extern uint8_t gtb_reach[64][64];

// Builds the attack lists once and the reach table on every call.
void gtb_reach_init();
inline bool gtb_kings_adjacent(int a, int b) {
    return (gtb_reach[a][b] & GTB_REACH_KING) != 0;
}

#endif
