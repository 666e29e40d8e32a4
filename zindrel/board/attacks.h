// Attacks: knight, king and slider attack sets; Connections: rays and segments; Distance.
#pragma once

#include <array>
#include <cstdint>

#include "bitboard.h"
#include "magic_moves.h"

// Attack sets of every piece kind; sliders through the magic tables. Set overloads take a
// one-square set. Arguments are not checked.
class Attacks {
  public:
    Attacks();
    BitBoard const& knight(Square const& s) const { return m_knight[s.id()]; }
    BitBoard const& king(Square const& s) const { return m_king[s.id()]; }
    BitBoard const& bishop(Square const& s, BitBoard const& occupancy) const {
        return m_magic.bishop(s, occupancy);
    }
    BitBoard const& rook(Square const& s, BitBoard const& occupancy) const {
        return m_magic.rook(s, occupancy);
    }
    BitBoard queen(Square const& s, BitBoard const& occupancy) const {
        return m_magic.bishop(s, occupancy) | m_magic.rook(s, occupancy);
    }
    BitBoard const& knight(BitBoard const& b) const { return knight(b.get_unique_square()); }
    BitBoard const& king(BitBoard const& b) const { return king(b.get_unique_square()); }
    BitBoard const& bishop(BitBoard const& b, BitBoard const& occupancy) const {
        return bishop(b.get_unique_square(), occupancy);
    }
    BitBoard const& rook(BitBoard const& b, BitBoard const& occupancy) const {
        return rook(b.get_unique_square(), occupancy);
    }
    BitBoard queen(BitBoard const& b, BitBoard const& occupancy) const {
        return queen(b.get_unique_square(), occupancy);
    }
    MagicMoves const& magic() const { return m_magic; }

  private:
    std::array<BitBoard, 64> m_knight;
    std::array<BitBoard, 64> m_king;
    MagicMoves m_magic;
};

// Empty-board slider rays and the squares between two squares.
class Connections {
  public:
    Connections();
    BitBoard const& rook_attacks(Square const& s) const { return m_rook[s.id()]; }
    BitBoard const& bishop_attacks(Square const& s) const { return m_bishop[s.id()]; }
    BitBoard const& queen_attacks(Square const& s) const { return m_queen[s.id()]; }
    // Squares strictly between a and b on a common line; empty otherwise.
    BitBoard const& line_segment(Square const& a, Square const& b) const {
        return m_segment[a.id()][b.id()];
    }
    // The segment plus a and b themselves.
    BitBoard const& closed_line_segment(Square const& a, Square const& b) const {
        return m_closed[a.id()][b.id()];
    }

  private:
    std::array<BitBoard, 64> m_rook;
    std::array<BitBoard, 64> m_bishop;
    std::array<BitBoard, 64> m_queen;
    std::array<std::array<BitBoard, 64>, 64> m_segment;
    std::array<std::array<BitBoard, 64>, 64> m_closed;
};

// King distances between squares and from a square to a set.
class Distance {
  public:
    Distance();
    int operator()(Square const& a, Square const& b) const { return m_distance[a.id()][b.id()]; }
    // Smallest king distance from s to a member of the set; 8 for the empty set. The discs are
    // nested, so the first disc that meets the set is found by halving the range.
    int operator()(Square const& s, BitBoard const& set) const {
        std::array<BitBoard, 8> const& d = m_disc[s.id()];
        if (!set) return 8;
        if (d[3] & set) {
            if (d[1] & set) return (d[0] & set) ? 0 : 1;
            return (d[2] & set) ? 2 : 3;
        }
        if (d[5] & set) return (d[4] & set) ? 4 : 5;
        return (d[6] & set) ? 6 : 7;
    }
    // Squares within king distance r of s.
    BitBoard const& disc(Square const& s, int r) const { return m_disc[s.id()][r]; }

  private:
    std::array<std::array<uint8_t, 64>, 64> m_distance;
    std::array<std::array<BitBoard, 8>, 64> m_disc;
};
