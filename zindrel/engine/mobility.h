// Mobility: attack sets, safe mobility, king zones and attack counts of one evaluation.
#pragma once

#include <array>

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
        for (BitBoard& b : m_battlefield_attack) b.clear();
        for (Side& side : m_side) side = Side{};
        compute_white_king_neighbourhood(p);
        compute_black_king_neighbourhood(p);
        compute_white_pawn_attacks(p);
        compute_black_pawn_attacks(p);
        compute_white_knight_attacks(p);
        compute_black_knight_attacks(p);
        compute_white_bishop_attacks(p);
        compute_black_bishop_attacks(p);
        compute_white_rook_attacks(p);
        compute_black_rook_attacks(p);
        compute_white_queen_attacks(p);
        compute_black_queen_attacks(p);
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
        pieces_of_kind(p, p.white_knight(), knight_kind, 0);
    }
    template <class Position> void compute_black_knight_attacks(Position const& p) {
        pieces_of_kind(p, p.black_knight(), knight_kind, 1);
    }
    template <class Position> void compute_white_bishop_attacks(Position const& p) {
        pieces_of_kind(p, p.white_bishop(), bishop_kind, 0);
    }
    template <class Position> void compute_black_bishop_attacks(Position const& p) {
        pieces_of_kind(p, p.black_bishop(), bishop_kind, 1);
    }
    template <class Position> void compute_white_rook_attacks(Position const& p) {
        pieces_of_kind(p, p.white_rook(), rook_kind, 0);
    }
    template <class Position> void compute_black_rook_attacks(Position const& p) {
        pieces_of_kind(p, p.black_rook(), rook_kind, 1);
    }
    template <class Position> void compute_white_queen_attacks(Position const& p) {
        pieces_of_kind(p, p.white_queen(), queen_kind, 0);
    }
    template <class Position> void compute_black_queen_attacks(Position const& p) {
        pieces_of_kind(p, p.black_queen(), queen_kind, 1);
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

    BitBoard const& white_king_neighbourhood() const { return m_box[0]; }
    BitBoard const& black_king_neighbourhood() const { return m_box[1]; }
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
    int king_safety() const {
        return attackweight_black_king() * attacks_on_black_king() -
               attackweight_white_king() * attacks_on_white_king();
    }
    int safe_queen_checks() const {
        return m_side[0].safe_checks.popcount() - m_side[1].safe_checks.popcount();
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
    enum kind_t : int { knight_kind = 0, bishop_kind = 1, rook_kind = 2, queen_kind = 3 };

    // The attack sets of one colour.
    struct Side {
        BitBoard pawn, knight, bishop, rook, queen, safe_queen, safe_checks, all;
    };

    void king_zone(BitBoard const& king, int colour);
    // Attacks, safe mobility and battlefield attacks of every piece of one kind and colour
    // (colour 0 White, 1 Black).
    template <class Position>
    void pieces_of_kind(Position const& p, BitBoard set, kind_t kind, int colour) {
        BitBoard own_pawns = colour == 0 ? p.white_pawn() : p.black_pawn();
        BitBoard blockers  = p.pieces();
        if (kind == bishop_kind)
            blockers &= ~(colour == 0 ? p.white_queen() : p.black_queen());
        else if (kind == rook_kind)
            blockers &= ~(colour == 0 ? p.white_rook() | p.white_queen()
                                      : p.black_rook() | p.black_queen());
        while (set) {
            BitBoard piece = set.get_reset_square();
            add_piece(attack_set(piece, kind, blockers), kind, colour, own_pawns);
        }
    }
    BitBoard attack_set(BitBoard const& piece, kind_t kind, BitBoard const& blockers) const;
    void add_piece(BitBoard const& a, kind_t kind, int colour, BitBoard const& own_pawns);
    void safe_checks(BitBoard const& enemy_king, BitBoard const& pieces, int colour);
    int attacks_on_king(int attacker, BitBoard const& box) const;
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
    std::array<BitBoard, 2> m_box;                // White, Black
    std::array<BitBoard, 2> m_battlefield;        // White, Black
    std::array<Side, 2> m_side;                   // White, Black
    std::array<int, 16> m_king_attack_weight;
};
