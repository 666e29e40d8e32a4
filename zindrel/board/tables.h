// Tables: the shared holder of the transposition table, attack, line and reduction tables and
// the position-key numbers.
#pragma once

#include <cstdint>

#include "attacks.h"
#include "lmr_table.h"
#include "transposition_table.h"

class Tables {
  public:
    // Builds, in order: transposition table, attacks, connections, reductions, key numbers.
    Tables();
    Tables(Tables const&)            = delete;
    Tables& operator=(Tables const&) = delete;

    TranspositionTable transposition_table;
    Attacks attacks;
    Connections connections;
    LmrTable lmr_table;
    // Key numbers: [piece code][square]. Rows 0, 7 and 8 are zero; pawn_keys holds only the
    // two pawn rows.
    uint64_t piece_keys[15][64];
    uint64_t pawn_keys[15][64];
    // White h-side, white a-side, black h-side, black a-side.
    uint64_t castle_keys[4];
    // By file of the en-passant square.
    uint64_t ep_keys[8];
    // Used when White is to move.
    uint64_t side_key;
};
