// Random generator and Zobrist keys.
#include "hash_keys.h"

#include "board.h"

zobrist_key_set zobrist_keys;

namespace {

// Seed of the generator's ring. Word 0 is fixed; words 1..54 are the fractional parts of the
// cube roots of the first 54 primes, times 2^32.
const uint32_t random_seed_table[55] = {
    0x5414D5F4, 0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4,
    0xAB1C5ED5, 0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7,
    0xC19BF174, 0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC,
    0x76F988DA, 0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351,
    0x14292967, 0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E,
    0x92722C85, 0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585,
    0x106AA070, 0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A,
};

// Generator state: x(n) = x(n-55) + x(n-24) mod 2^32 over a descending ring.
uint32_t ring[55];
// Write and read positions in the ring; set on the first draw, not at load time.
int ring_j = 0, ring_k = 0;
int ring_unseeded = 1;

} // namespace

// The first call copies the fixed seed, so the sequence, and thus every Zobrist key, is the same
// on every run.
uint32_t random32() {
    if (ring_unseeded) {
        ring_unseeded = 0;
        for (int i = 0; i < 55; ++i) ring[i] = random_seed_table[i];
        // j starts 31 below k and both step down together, so ring[k] was last written 55 draws
        // ago and ring[j] 24 draws ago, giving x(n-55) + x(n-24).
        ring_k = 54;
        ring_j = 23;
    }
    // The sum wraps modulo 2^32 by unsigned arithmetic and replaces the oldest word, which is also
    // the value returned.
    ring[ring_k] += ring[ring_j];
    uint32_t drawn = ring[ring_k];
    if (--ring_j < 0) ring_j = 54;
    if (--ring_k < 0) ring_k = 54;
    return drawn;
}

uint64_t random64() {
    uint64_t high = random32();
    uint64_t low  = random32();
    return high << 32 | low;
}

// Keys are drawn in this loop order, so reordering the loops changes every key; hash_key is
// recomputed because the old one was built from the previous keys.
void init_zobrist() {
    for (int colour = 0; colour < 2; ++colour)
        for (int kind = 0; kind < 6; ++kind)
            for (int sq = 0; sq < 64; ++sq) zobrist_keys.piece[colour][kind][sq] = random64();
    zobrist_keys.side[WHITE] = random64();
    zobrist_keys.side[BLACK] = random64();
    for (int sq = 0; sq < 64; ++sq) zobrist_keys.ep[sq] = random64();
    for (int r = 0; r < 16; ++r) zobrist_keys.castle[r] = random64();
    compute_hash_key();
}

uint64_t position_key() {
    uint64_t key = 0;
    // Only squares holding WHITE or BLACK add a piece key, so empty squares contribute nothing.
    for (int sq = 0; sq < 64; ++sq)
        if (board_color[sq] == WHITE || board_color[sq] == BLACK)
            key ^= zobrist_keys.piece[board_color[sq]][board_piece[sq]][sq];
    // The masks keep the side and castle indices inside their arrays, and an ep_square outside
    // 0..63 adds no key.
    key ^= zobrist_keys.side[side_to_move & 1];
    if (ep_square >= 0 && ep_square < 64) key ^= zobrist_keys.ep[ep_square];
    key ^= zobrist_keys.castle[castle_rights & 15];
    return key;
}

void compute_hash_key() {
    hash_key = position_key();
}
