// Hasher<1>: incremental Polyglot-compatible position key and pawn key of one ChessPosition.
#pragma once

#include <cstdint>
#include <vector>

#include "move.h"
#include "tables.h"

class ChessPosition;

template <int N> class Hasher;

// The stacks hold the piece-placement part of the keys, one entry per move made since init;
// castling rights, the en-passant file and the side to move are added by hash().
template <> class Hasher<1> {
  public:
    explicit Hasher(Tables const& tables);
    Hasher(Hasher const& o) = default;
    Hasher& operator=(Hasher const& o) {
        m_position  = o.m_position;
        m_keys      = o.m_keys;
        m_pawn_keys = o.m_pawn_keys;
        return *this;
    }

    // Binds the position and recomputes both keys from its board.
    void init(ChessPosition const* position);
    // Full key of the bound position's current state (defined in chess_position.h, after the
    // position whose record it reads).
    uint64_t hash() const;
    // Pushes the keys after a move (the placement has already changed).
    void make_move(Move const& m);
    // Drops the keys of the last move.
    void unmake_move() {
        m_keys.pop_back();
        m_pawn_keys.pop_back();
    }
    // Placement key and pawn key of a position, computed from its board.
    static void compute(Tables const& tables, ChessPosition const& p, uint64_t& key,
                        uint64_t& pawn_key);
    uint64_t piece_key() const { return m_keys.back(); }
    uint64_t pawn_key() const { return m_pawn_keys.back(); }
    std::size_t depth() const { return m_keys.size(); }

  private:
    // All ones for the codes of the pawns (1 and 9), else 0.
    static constexpr uint64_t pawn_masks[16] = {0, ~0ULL, 0, 0, 0, 0, 0, 0,
                                                0, ~0ULL, 0, 0, 0, 0, 0, 0};

    ChessPosition const* m_position;
    Tables const& m_tables;
    std::vector<uint64_t> m_keys;
    std::vector<uint64_t> m_pawn_keys;
};

// Defined here so that every move made carries no call for it.
inline void Hasher<1>::make_move(Move const& m) {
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
    case normal_move: {
        // The pawn key's numbers are the full key's numbers of the pawns (its other rows are
        // zero), so they are taken from the full key's terms, for pawns only.
        uint64_t const moved = P[c][from] ^ P[c][to];
        uint64_t const taken = P[x][to];
        key ^= moved ^ taken;
        pkey ^= (moved & pawn_masks[c]) ^ (taken & pawn_masks[x]);
        break;
    }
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
        int victim = from < to ? to - 8 : to + 8, vc = from < to ? 9 : 1;
        uint64_t const change = P[c][from] ^ P[c][to] ^ P[vc][victim];
        key ^= change;
        pkey ^= change;
        break;
    }
    }
}
