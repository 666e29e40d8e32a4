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
      m_safe_queen(0), m_battlefield_attack{}, m_box{}, m_battlefield{}, m_side{},
      m_king_attack_weight{0,   0,   128, 192, 225, 241, 248, 253,
                           256, 256, 256, 256, 256, 256, 256, 256} {}

// Box: the king square widened by a rank up and down, then a file left and right. Battlefield:
// the box plus the box moved two and three ranks towards the enemy. No king gives empty zones.
void Mobility::king_zone(BitBoard const& king, int colour) {
    BitBoard box = king | (king << 8) | (king >> 8);
    box |= ((box << 1) & not_a_file) | ((box >> 1) & not_h_file);
    m_box[colour] = box;
    m_battlefield[colour] =
        colour == 0 ? box | (box << 16) | (box << 24) : box | (box >> 16) | (box >> 24);
}

// Attack set of one piece (a one-square set) over the given blockers.
BitBoard Mobility::attack_set(BitBoard const& piece, kind_t kind, BitBoard const& blockers) const {
    switch (kind) {
    case knight_kind:
        return m_attacks.knight(piece);
    case bishop_kind:
        return m_attacks.bishop(piece, blockers);
    case rook_kind:
        return m_attacks.rook(piece, blockers);
    default:
        return m_attacks.queen(piece, blockers);
    }
}

// Adds one piece's attacks A: kind and colour sets, safe-mobility value of the squares not
// covered by own pawns or by enemy attacks of lower kinds (complete, since each kind is done for
// White and then Black before the next kind), battlefield attacks, safe queen squares.
void Mobility::add_piece(BitBoard const& a, kind_t kind, int colour, BitBoard const& own_pawns) {
    Side& own         = m_side[colour];
    Side const& enemy = m_side[colour ^ 1];
    BitBoard lower    = enemy.pawn;
    if (kind >= rook_kind) lower |= enemy.knight | enemy.bishop;
    if (kind == queen_kind) lower |= enemy.rook;
    BitBoard const safe = a & ~own_pawns & ~lower;
    int const n         = safe.popcount();
    int v               = 0;
    switch (kind) {
    case knight_kind:
        own.knight |= a;
        v = m_knight_table[n];
        m_safe_knight += colour == 0 ? v : -v;
        break;
    case bishop_kind:
        own.bishop |= a;
        v = m_bishop_table[n];
        m_safe_bishop += colour == 0 ? v : -v;
        break;
    case rook_kind:
        own.rook |= a;
        v = m_rook_table[n];
        m_safe_rook += colour == 0 ? v : -v;
        break;
    case queen_kind:
        own.queen |= a;
        own.safe_queen |= safe;
        v = m_queen_table[n];
        m_safe_queen += colour == 0 ? v : -v;
        break;
    }
    own.all |= a;
    m_safe += colour == 0 ? v : -v;
    m_battlefield_attack[4 * colour + kind] |= a & m_battlefield[colour ^ 1];
}

// Safe queen squares of a colour that check the enemy king over all pieces.
void Mobility::safe_checks(BitBoard const& enemy_king, BitBoard const& pieces, int colour) {
    m_side[colour].safe_checks =
        enemy_king ? m_side[colour].safe_queen & m_attacks.queen(enemy_king, pieces) : BitBoard();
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

// Hanging pieces of one colour: attacked and not defended, or minors attacked by pawns, rooks by
// pawns or minors, queens by pawns, minors or rooks.
int Mobility::hanging(BitBoard const& own, BitBoard const& minors, BitBoard const& rooks,
                      BitBoard const& queens, int colour) const {
    Side const& e              = m_side[colour ^ 1];
    BitBoard const enemy_minor = e.pawn | e.knight | e.bishop;
    BitBoard h                 = own & e.all & ~m_side[colour].all;
    h |= minors & e.pawn;
    h |= rooks & enemy_minor;
    h |= queens & (enemy_minor | e.rook);
    return h.popcount();
}
