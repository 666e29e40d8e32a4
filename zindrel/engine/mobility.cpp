// Mobility tables, king zones, per-piece attack steps and the king-attack and hanging counts.
#include "mobility.h"

// Mobility tables by number of safe squares (the last entry is each kind's maximum), and the
// king-attack weight by number of attacking kinds (entries 6-15 are never read).
Mobility::Mobility(Attacks const& attacks)
    : m_attacks(attacks), m_knight_table{-68, -28, -12, 0, 12, 20, 28, 36, 44},
      m_bishop_table{-64, -48, -36, -24, -16, -8, -4, 0, 8, 16, 24, 32, 36, 40},
      m_rook_table{-40, -20, -12, -6, 0, 4, 8, 12, 16, 20, 24, 26, 30, 32, 34},
      m_queen_table{-22, -12, -8, -5, -2, 0,  4,  6,  8,  10, 11, 13, 14, 15,
                    15,  17,  18, 19, 20, 22, 23, 24, 25, 26, 27, 28, 29, 30},
      m_safe(0), m_safe_knight(0), m_safe_bishop(0), m_safe_rook(0),
      m_safe_queen(0), m_battlefield_attack{}, m_battlefield_count{}, m_box{},
      m_battlefield{}, m_side{}, m_king_attack_weight{0,   0,   128, 192, 225, 241, 248, 253,
                                                      256, 256, 256, 256, 256, 256, 256, 256} {
    for (int s = 0; s < 64; ++s) {
        m_box_of[s] = box_of(Square(s).bitboard());
        for (int colour = 0; colour < 2; ++colour)
            m_battlefield_of[colour][s] = battlefield_of(m_box_of[s], colour);
    }
}

// Box: the king square widened by a rank up and down, then a file left and right.
BitBoard Mobility::box_of(BitBoard const& king) {
    BitBoard box = king | (king << 8) | (king >> 8);
    return box | ((box << 1) & not_a_file) | ((box >> 1) & not_h_file);
}

// Battlefield: the box plus the box moved two and three ranks towards the enemy.
BitBoard Mobility::battlefield_of(BitBoard const& box, int colour) {
    return colour == 0 ? box | (box << 16) | (box << 24) : box | (box >> 16) | (box >> 24);
}

// Weighted count of the attacker colour's attacks on a king box.
int Mobility::attacks_on_king(int attacker, BitBoard const& box) const {
    Side const& a = m_side[attacker];
    return 20 * (a.knight & box).popcount() + 10 * (a.pawn & box).popcount() +
           20 * (a.bishop & box).popcount() + 40 * (a.rook & box).popcount() +
           80 * (a.queen & box).popcount();
}

// Weight by the number of the attacker's kinds (pawn .. queen) that reach the king box.
int Mobility::attackweight(int attacker, BitBoard const& box) const {
    Side const& a = m_side[attacker];
    int kinds     = static_cast<bool>(a.pawn & box) + static_cast<bool>(a.knight & box) +
                static_cast<bool>(a.bishop & box) + static_cast<bool>(a.rook & box) +
                static_cast<bool>(a.queen & box);
    return m_king_attack_weight[kinds];
}
