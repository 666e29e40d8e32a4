// Additive lagged-Fibonacci random generator and the Zobrist keys of the position.
#pragma once

#include <cstdint>

struct zobrist_key_set {
    uint64_t piece[2][6][64]; // [colour][kind][square]
    uint64_t side[2];         // [side_to_move]
    uint64_t ep[64];          // [ep_square]
    uint64_t castle[16];      // [castle_rights]
};
extern zobrist_key_set zobrist_keys;

// One 32-bit draw of the generator.
uint32_t random32();
// Two draws: the first is the high half.
uint64_t random64();
// Draws every key (850 random64 calls in a fixed order) and recomputes hash_key.
void init_zobrist();
// Sets hash_key from scratch for the current position.
void compute_hash_key();
// The key compute_hash_key would set, without storing it.
uint64_t position_key();
