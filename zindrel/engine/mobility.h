// Mobility: attack sets, safe mobility, king zones and attack counts of one evaluation.
#pragma once

#include <array>
#include <cstdint>

#include "attacks.h"
#include "masks.h"

// compute() fills everything from a position; the contents describe the position of the last
// compute and stay valid until the next. The attacks of a piece are the squares it attacks, own
// pieces included. All sums are White minus Black.
class Mobility {
  public:
    explicit Mobility(Attacks const& attacks);

    // Every step below, in order; all sets and sums are rebuilt from scratch.
    template <class Position> void compute(Position const& p) {
        m_safe = m_safe_knight = m_safe_bishop = m_safe_rook = m_safe_queen = 0;
        compute_white_king_neighbourhood(p);
        compute_black_king_neighbourhood(p);
        compute_white_pawn_attacks(p);
        compute_black_pawn_attacks(p);
        pieces_of_kind<knight_kind, 0>(p);
        pieces_of_kind<knight_kind, 1>(p);
        pieces_of_kind<bishop_kind, 0>(p);
        pieces_of_kind<bishop_kind, 1>(p);
        pieces_of_kind<rook_kind, 0>(p);
        pieces_of_kind<rook_kind, 1>(p);
        pieces_of_kind<queen_kind, 0>(p);
        pieces_of_kind<queen_kind, 1>(p);
        compute_white_safe_queen_checks(p);
        compute_black_safe_queen_checks(p);
        compute_white_king_attacks(p);
        compute_black_king_attacks(p);
    }

    // King box (3 x 3, clipped) and battlefield (king files, one rank behind to four ahead).
    template <class Position> void compute_white_king_neighbourhood(Position const& p) {
        king_zone(p.white_king(), 0);
    }
    template <class Position> void compute_black_king_neighbourhood(Position const& p) {
        king_zone(p.black_king(), 1);
    }
    // Pawn attacks; they also start the colour's attack set.
    template <class Position> void compute_white_pawn_attacks(Position const& p) {
        BitBoard const& wp = p.white_pawn();
        m_side[0].pawn     = ((wp << 7) & not_h_file) | ((wp << 9) & not_a_file);
        m_side[0].all      = m_side[0].pawn;
    }
    template <class Position> void compute_black_pawn_attacks(Position const& p) {
        BitBoard const& bp = p.black_pawn();
        m_side[1].pawn     = ((bp >> 9) & not_h_file) | ((bp >> 7) & not_a_file);
        m_side[1].all      = m_side[1].pawn;
    }
    template <class Position> void compute_white_knight_attacks(Position const& p) {
        pieces_of_kind<knight_kind, 0>(p);
    }
    template <class Position> void compute_black_knight_attacks(Position const& p) {
        pieces_of_kind<knight_kind, 1>(p);
    }
    template <class Position> void compute_white_bishop_attacks(Position const& p) {
        pieces_of_kind<bishop_kind, 0>(p);
    }
    template <class Position> void compute_black_bishop_attacks(Position const& p) {
        pieces_of_kind<bishop_kind, 1>(p);
    }
    template <class Position> void compute_white_rook_attacks(Position const& p) {
        pieces_of_kind<rook_kind, 0>(p);
    }
    template <class Position> void compute_black_rook_attacks(Position const& p) {
        pieces_of_kind<rook_kind, 1>(p);
    }
    template <class Position> void compute_white_queen_attacks(Position const& p) {
        pieces_of_kind<queen_kind, 0>(p);
    }
    template <class Position> void compute_black_queen_attacks(Position const& p) {
        pieces_of_kind<queen_kind, 1>(p);
    }
    // Safe queen squares from which the queen would check the enemy king.
    template <class Position> void compute_white_safe_queen_checks(Position const& p) {
        safe_checks(p.black_king(), p.pieces(), 0);
    }
    template <class Position> void compute_black_safe_queen_checks(Position const& p) {
        safe_checks(p.white_king(), p.pieces(), 1);
    }
    template <class Position> void compute_white_king_attacks(Position const& p) {
        if (p.white_king()) m_side[0].all |= m_attacks.king(p.white_king());
    }
    template <class Position> void compute_black_king_attacks(Position const& p) {
        if (p.black_king()) m_side[1].all |= m_attacks.king(p.black_king());
    }

    int safe_mobility() const { return m_safe; }
    int safe_knight_mobility() const { return m_safe_knight; }
    int safe_bishop_mobility() const { return m_safe_bishop; }
    int safe_rook_mobility() const { return m_safe_rook; }
    int safe_queen_mobility() const { return m_safe_queen; }

    BitBoard const& white_knight_battlefield_attack() const { return m_battlefield_attack[0]; }
    BitBoard const& white_bishop_battlefield_attack() const { return m_battlefield_attack[1]; }
    BitBoard const& white_rook_battlefield_attack() const { return m_battlefield_attack[2]; }
    BitBoard const& white_queen_battlefield_attack() const { return m_battlefield_attack[3]; }
    BitBoard const& black_knight_battlefield_attack() const { return m_battlefield_attack[4]; }
    BitBoard const& black_bishop_battlefield_attack() const { return m_battlefield_attack[5]; }
    BitBoard const& black_rook_battlefield_attack() const { return m_battlefield_attack[6]; }
    BitBoard const& black_queen_battlefield_attack() const { return m_battlefield_attack[7]; }
    // Squares of the battlefield-attack set i (White N B R Q, then Black N B R Q).
    int battlefield_attack_count(int i) const { return m_battlefield_count[i]; }

    BitBoard const& white_king_neighbourhood() const { return m_box[0]; }
    BitBoard const& black_king_neighbourhood() const { return m_box[1]; }
    // The battlefield that compute() gives the lone king of a colour on a square.
    BitBoard const& king_battlefield(Square s, int colour) const {
        return m_battlefield_of[colour][s.id()];
    }
    BitBoard const& white_king_battlefield() const { return m_battlefield[0]; }
    BitBoard const& black_king_battlefield() const { return m_battlefield[1]; }

    BitBoard const& white_pawn_attacks() const { return m_side[0].pawn; }
    BitBoard const& white_knight_attacks() const { return m_side[0].knight; }
    BitBoard const& white_bishop_attacks() const { return m_side[0].bishop; }
    BitBoard const& white_rook_attacks() const { return m_side[0].rook; }
    BitBoard const& white_queen_attacks() const { return m_side[0].queen; }
    BitBoard const& white_safe_queen_squares() const { return m_side[0].safe_queen; }
    BitBoard const& white_safe_queen_checks() const { return m_side[0].safe_checks; }
    BitBoard const& black_pawn_attacks() const { return m_side[1].pawn; }
    BitBoard const& black_knight_attacks() const { return m_side[1].knight; }
    BitBoard const& black_bishop_attacks() const { return m_side[1].bishop; }
    BitBoard const& black_rook_attacks() const { return m_side[1].rook; }
    BitBoard const& black_queen_attacks() const { return m_side[1].queen; }
    BitBoard const& black_safe_queen_squares() const { return m_side[1].safe_queen; }
    BitBoard const& black_safe_queen_checks() const { return m_side[1].safe_checks; }
    // All squares attacked by a colour, kings included.
    BitBoard const& white_attacks() const { return m_side[0].all; }
    BitBoard const& black_attacks() const { return m_side[1].all; }

    // Attack counts and weights on each king's box, and their weighted difference.
    int attacks_on_white_king() const { return attacks_on_king(1, m_box[0]); }
    int attacks_on_black_king() const { return attacks_on_king(0, m_box[1]); }
    int attackweight_white_king() const { return attackweight(1, m_box[0]); }
    int attackweight_black_king() const { return attackweight(0, m_box[1]); }
    int king_safety() const { return king_pressure(0, m_box[1]) - king_pressure(1, m_box[0]); }
    int safe_queen_checks() const {
        return count(m_side[0].safe_checks) - count(m_side[1].safe_checks);
    }

    // Pieces (pawns and kings included) not attacked by their own side: Black minus White.
    template <class Position> int undefended_pieces(Position const& p) const {
        return (p.black_pieces() & ~m_side[1].all).popcount() -
               (p.white_pieces() & ~m_side[0].all).popcount();
    }
    // Pieces attacked and undefended, or attacked by a lesser enemy kind: Black minus White.
    template <class Position> int hanging_pieces(Position const& p) const {
        return hanging(p.black_pieces(), p.black_knight() | p.black_bishop(), p.black_rook(),
                       p.black_queen(), 1) -
               hanging(p.white_pieces(), p.white_knight() | p.white_bishop(), p.white_rook(),
                       p.white_queen(), 0);
    }

  private:
    // Squares of a set; the count of an empty set, common with few pieces, is skipped.
    static int count(BitBoard const& b) { return b ? b.popcount() : 0; }
    enum kind_t : int { knight_kind = 0, bishop_kind = 1, rook_kind = 2, queen_kind = 3 };

    // The attack sets of one colour.
    struct Side {
        BitBoard pawn, knight, bishop, rook, queen, safe_queen, safe_checks, all;
    };

    static BitBoard box_of(BitBoard const& king);
    static BitBoard battlefield_of(BitBoard const& box, int colour);
    void king_zone(BitBoard const& king, int colour);
    // Attacks, safe mobility and battlefield attacks of every piece of one kind and colour
    // (colour 0 White, 1 Black). A piece's safe squares are its attacks minus the own pawns and
    // the enemy attacks of lower kinds, which are complete: each kind is done for White and then
    // Black before the next kind. Each piece adds its mobility-table value for its count of safe
    // squares; the sets are unions over the pieces, and a queen's safe squares join the colour's
    // safe queen squares.
    template <int kind, int colour, class Position> void pieces_of_kind(Position const& p) {
        Side& own              = m_side[colour];
        Side const& enemy      = m_side[colour ^ 1];
        unsigned long long set = BitBoard::to_ull(p.piece(code_of<kind>() + (colour ? 8 : 0)));
        int const slot         = 4 * colour + kind;
        if (!set) {
            // No piece of the kind: empty sets and nothing added.
            kind_set<kind>(own) = BitBoard();
            if (kind == queen_kind) own.safe_queen = BitBoard();
            m_battlefield_attack[slot] = BitBoard();
            m_battlefield_count[slot]  = 0;
            return;
        }
        uint64_t const occ = BitBoard::to_ull(p.pieces());
        uint64_t blockers  = occ;
        if (kind == bishop_kind) blockers &= ~BitBoard::to_ull(p.piece(colour ? 13 : 5));
        if (kind == rook_kind)
            blockers &= ~BitBoard::to_ull(p.piece(colour ? 12 : 4) | p.piece(colour ? 13 : 5));
        BitBoard lower = enemy.pawn;
        if (kind >= rook_kind) lower |= enemy.knight | enemy.bishop;
        if (kind == queen_kind) lower |= enemy.rook;
        uint64_t const keep = ~BitBoard::to_ull(p.piece(colour ? 9 : 1)) & ~BitBoard::to_ull(lower);
        int const* table    = mobility_table<kind>();
        uint64_t attacked = 0, safe_all = 0;
        int sum = 0;
        while (set) {
            Square const s      = BitBoard::get_reset_square(set);
            uint64_t const a    = attack_set<kind>(s, BitBoard(blockers));
            uint64_t const safe = a & keep;
            attacked |= a;
            if (kind == queen_kind) safe_all |= safe;
            sum += table[BitBoard::popcount(safe)];
        }
        if (colour) sum = -sum;
        kind_set<kind>(own) = attacked;
        switch (kind) {
        case knight_kind:
            m_safe_knight += sum;
            break;
        case bishop_kind:
            m_safe_bishop += sum;
            break;
        case rook_kind:
            m_safe_rook += sum;
            break;
        case queen_kind:
            own.safe_queen = safe_all;
            m_safe_queen += sum;
            break;
        }
        own.all |= attacked;
        m_safe += sum;
        BitBoard const battlefield = BitBoard(attacked) & m_battlefield[colour ^ 1];
        m_battlefield_attack[slot] = battlefield;
        m_battlefield_count[slot]  = count(battlefield);
    }
    // The attack set of a kind in a colour's sets.
    template <int kind> static BitBoard& kind_set(Side& side) {
        switch (kind) {
        case knight_kind:
            return side.knight;
        case bishop_kind:
            return side.bishop;
        case rook_kind:
            return side.rook;
        default:
            return side.queen;
        }
    }
    // White piece code of a kind.
    template <int kind> static constexpr int code_of() { return kind + 2; }
    template <int kind> int const* mobility_table() const {
        switch (kind) {
        case knight_kind:
            return m_knight_table.data();
        case bishop_kind:
            return m_bishop_table.data();
        case rook_kind:
            return m_rook_table.data();
        default:
            return m_queen_table.data();
        }
    }
    // Attack set of a piece of the kind over the given blockers.
    template <int kind> uint64_t attack_set(Square s, BitBoard const& blockers) const {
        switch (kind) {
        case knight_kind:
            return BitBoard::to_ull(m_attacks.knight(s));
        case bishop_kind:
            return BitBoard::to_ull(m_attacks.bishop(s, blockers));
        case rook_kind:
            return BitBoard::to_ull(m_attacks.rook(s, blockers));
        default:
            return BitBoard::to_ull(m_attacks.queen(s, blockers));
        }
    }
    void safe_checks(BitBoard const& enemy_king, BitBoard const& pieces, int colour);
    int attacks_on_king(int attacker, BitBoard const& box) const;
    // Weight times attack count of the attacker colour on a king box; the count is not needed
    // when the weight is 0 (fewer than two kinds).
    int king_pressure(int attacker, BitBoard const& box) const;
    int attackweight(int attacker, BitBoard const& box) const;
    int hanging(BitBoard const& own, BitBoard const& minors, BitBoard const& rooks,
                BitBoard const& queens, int colour) const;

    Attacks const& m_attacks;
    std::array<int, 9> m_knight_table;
    std::array<int, 14> m_bishop_table;
    std::array<int, 15> m_rook_table;
    std::array<int, 28> m_queen_table;
    int m_safe, m_safe_knight, m_safe_bishop, m_safe_rook, m_safe_queen;
    std::array<BitBoard, 8> m_battlefield_attack; // White N B R Q, then Black N B R Q
    std::array<int, 8> m_battlefield_count;       // the number of squares of each
    std::array<BitBoard, 2> m_box;                // White, Black
    std::array<BitBoard, 2> m_battlefield;        // White, Black
    std::array<Side, 2> m_side;                   // White, Black
    std::array<int, 16> m_king_attack_weight;
    // The zones of a king on each square: box, and battlefield by colour.
    std::array<BitBoard, 64> m_box_of;
    std::array<std::array<BitBoard, 64>, 2> m_battlefield_of;
};

// Steps of compute, defined here so that compute, made where the evaluation uses it, carries
// no calls for them.

// A king on one square takes its zones from the tables; no king gives empty zones.
inline void Mobility::king_zone(BitBoard const& king, int colour) {
    uint64_t const k = BitBoard::to_ull(king);
    if (k && !(k & (k - 1))) {
        int const s           = king.get_unique_square().id();
        m_box[colour]         = m_box_of[s];
        m_battlefield[colour] = m_battlefield_of[colour][s];
        return;
    }
    m_box[colour]         = box_of(king);
    m_battlefield[colour] = battlefield_of(m_box[colour], colour);
}

// Safe queen squares of a colour that check the enemy king over all pieces.
inline void Mobility::safe_checks(BitBoard const& enemy_king, BitBoard const& pieces, int colour) {
    BitBoard const& safe = m_side[colour].safe_queen;
    m_side[colour].safe_checks =
        enemy_king && safe ? safe & m_attacks.queen(enemy_king, pieces) : BitBoard();
}

inline int Mobility::king_pressure(int attacker, BitBoard const& box) const {
    Side const& a    = m_side[attacker];
    BitBoard const p = a.pawn & box, n = a.knight & box, b = a.bishop & box, r = a.rook & box,
                   q = a.queen & box;
    int const kinds  = static_cast<bool>(p) + static_cast<bool>(n) + static_cast<bool>(b) +
                      static_cast<bool>(r) + static_cast<bool>(q);
    int const weight = m_king_attack_weight[kinds];
    if (weight == 0) return 0;
    return weight * (20 * count(n) + 10 * count(p) + 20 * count(b) + 40 * count(r) + 80 * count(q));
}

// Hanging pieces of one colour: attacked and not defended, or minors attacked by pawns, rooks by
// pawns or minors, queens by pawns, minors or rooks.
inline int Mobility::hanging(BitBoard const& own, BitBoard const& minors, BitBoard const& rooks,
                      BitBoard const& queens, int colour) const {
    Side const& e              = m_side[colour ^ 1];
    BitBoard const enemy_minor = e.pawn | e.knight | e.bishop;
    BitBoard h                 = own & e.all & ~m_side[colour].all;
    h |= minors & e.pawn;
    h |= rooks & enemy_minor;
    h |= queens & (enemy_minor | e.rook);
    return count(h);
}
