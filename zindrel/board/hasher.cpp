// Hasher<1>: key set-up, incremental key updates and the full key.
#include "hasher.h"

#include "chess_position.h"

Hasher<1>::Hasher(Tables const& tables)
    : m_position(nullptr), m_tables(tables), m_keys(1, 0), m_pawn_keys(1, 0) {}

void Hasher<1>::compute(Tables const& tables, ChessPosition const& p, uint64_t& key,
                        uint64_t& pawn_key) {
    key = pawn_key = 0;
    for (int c = 1; c <= 14; ++c) {
        if (c == 7 || c == 8) continue;
        unsigned long long w = BitBoard::to_ull(p.piece(c));
        while (w) {
            int s = BitBoard::get_reset_square(w).id();
            key ^= tables.piece_keys[c][s];
            if (c == 1 || c == 9) pawn_key ^= tables.piece_keys[c][s];
        }
    }
}

void Hasher<1>::init(ChessPosition const* position) {
    m_position = position;
    m_keys.assign(1, 0);
    m_pawn_keys.assign(1, 0);
    compute(m_tables, *position, m_keys[0], m_pawn_keys[0]);
}

uint64_t Hasher<1>::hash() const {
    uint64_t k         = m_keys.back();
    history_t const& h = m_position->state();
    unsigned r         = h.castlingrights;
    if (r) {
        if (r & 0x0080) k ^= m_tables.castle_keys[0];
        if (r & 0x0001) k ^= m_tables.castle_keys[1];
        if (r & 0x8000) k ^= m_tables.castle_keys[2];
        if (r & 0x0100) k ^= m_tables.castle_keys[3];
        if (r & 0x7E7E) k ^= r;
    }
    if (h.ep.on_board()) k ^= m_tables.ep_keys[h.ep.file_number()];
    if (m_position->stm() == 1) k ^= m_tables.side_key;
    return k;
}

void Hasher<1>::make_move(Move const& m) {
    m_keys.push_back(m_keys.back());
    m_pawn_keys.push_back(m_pawn_keys.back());
    uint64_t& key  = m_keys.back();
    uint64_t& pkey = m_pawn_keys.back();
    auto const& P  = m_tables.piece_keys;
    auto const& Q  = m_tables.pawn_keys;
    int c = m.piece_id(), x = m.capture_id();
    int from = (m.word() >> 6) & 63, to = m.word() & 63;
    switch (m.code()) {
    case nullmove:
        break;
    case normal_move:
        key ^= P[c][from] ^ P[c][to] ^ P[x][to];
        pkey ^= Q[c][from] ^ Q[c][to] ^ Q[x][to];
        break;
    case promo_queen:
    case promo_rook:
    case promo_bishop:
    case promo_knight: {
        int w = to > from ? 1 : 9;
        int n = w + 6 - static_cast<int>(m.code());
        key ^= P[w][from] ^ P[n][to] ^ P[x][to];
        pkey ^= P[w][from] ^ Q[x][to];
        break;
    }
    case castling: {
        bool white = c == 6;
        int king = white ? 6 : 14, rook = white ? 4 : 12, base = white ? 0 : 56;
        key ^= P[king][from] ^ P[rook][to];
        if (from < to)
            key ^= P[king][base + 6] ^ P[rook][base + 5];
        else
            key ^= P[king][base + 2] ^ P[rook][base + 3];
        break;
    }
    case en_passant: {
        key ^= P[c][from] ^ P[c][to];
        pkey ^= Q[c][from] ^ Q[c][to];
        int victim = from < to ? to - 8 : to + 8, vc = from < to ? 9 : 1;
        key ^= P[vc][victim];
        pkey ^= Q[vc][victim];
        break;
    }
    }
}
