// Tables: construction of the shared tables and the key numbers.
#include "tables.h"

#include "polyglot_random.h"

Tables::Tables() : piece_keys{}, pawn_keys{}, castle_keys{}, ep_keys{}, side_key(0) {
    for (int s = 0; s < 64; ++s) {
        // Codes 1 to 6 read the odd 64-entry blocks of rndh and codes 9 to 14 the even ones: code
        // 1 starts at entry 64, code 9 at entry 0.
        for (int c = 1; c <= 6; ++c) piece_keys[c][s] = rndh[64 * (2 * c - 1) + s];
        for (int c = 9; c <= 14; ++c) piece_keys[c][s] = rndh[64 * (2 * (c - 8) - 2) + s];
        pawn_keys[1][s] = piece_keys[1][s];
        pawn_keys[9][s] = piece_keys[9][s];
    }
    // The twelve piece blocks end at entry 768.
    for (int i = 0; i < 4; ++i) castle_keys[i] = rndh[768 + i];
    for (int f = 0; f < 8; ++f) ep_keys[f] = rndh[772 + f];
    side_key = rndh[780];
}
