// Hasher<1>: key set-up, incremental key updates and the full key.
#include "hasher.h"

#include "chess_position.h"

Hasher<1>::Hasher(Tables const& tables)
    : m_position(nullptr), m_tables(tables), m_keys(1, 0), m_pawn_keys(1, 0) {}

void Hasher<1>::compute(Tables const& tables, ChessPosition const& p, uint64_t& key,
                        uint64_t& pawn_key) {
    // Keys are XOR sums of table entries, one for each occupied square, starting from zero.
    key = pawn_key = 0;
    for (int c = 1; c <= 14; ++c) {
        if (c == 7 || c == 8) continue;
        unsigned long long w = BitBoard::to_ull(p.piece(c));
        while (w) {
            int s = BitBoard::get_reset_square(w).id();
            key ^= tables.piece_keys[c][s];
            // Only codes 1 and 9 also go into the pawn key; these are the codes that pawn_masks
            // selects.
            if (c == 1 || c == 9) pawn_key ^= tables.piece_keys[c][s];
        }
    }
}

void Hasher<1>::init(ChessPosition const* position) {
    m_position = position;
    m_keys.assign(1, 0);
    m_pawn_keys.assign(1, 0);
    // The stacks are reset to one entry, which is filled here, so make_move always has a back() to
    // copy.
    compute(m_tables, *position, m_keys[0], m_pawn_keys[0]);
}
