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
    // Full key of the bound position's current state.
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
    ChessPosition const* m_position;
    Tables const& m_tables;
    std::vector<uint64_t> m_keys;
    std::vector<uint64_t> m_pawn_keys;
};
