// MoveGenerator: fully legal moves with gives-check flags, captures first.
#pragma once

#include <array>
#include <cstdint>

#include "chess_position.h"
#include "move.h"
#include "tables.h"

// Target squares per from-square; only the entries of the side to move's pieces are written.
using movetable = std::array<uint64_t, 64>;

class MoveGenerator {
  public:
    explicit MoveGenerator(Tables const& tables);
    MoveGenerator(MoveGenerator const& o);
    MoveGenerator& operator=(MoveGenerator const&) = delete;

    // Attack and push sets of the side's pieces (side 1 White, 0 Black).
    template <int side> void generate_movetable(ChessPosition const& p, movetable& t);
    // Clears all entries, then fills those of the side to move.
    void create_movetable(ChessPosition const& p, movetable& t);
    // All legal moves: captures by captured value, then quiet moves, castling last.
    void serialize_moves(ChessPosition const& p, movetable const& t, MoveList& list);
    // Legal captures, en-passant captures and promotions.
    void serialize_captures(ChessPosition const& p, movetable const& t, MoveList& list);
    void generate_moves(ChessPosition const& p, MoveList& list);
    // Takes a move out of the table so that a later serialize step skips it.
    void remove(Move const& m, movetable& t) const;

    // Sets the ordering class to xnormal_move and the check bit from the move's effect. Valid
    // only inside a serialize step (it reads the working sets).
    template <int side> void set_checkstatus(ChessPosition const& p, Move& m) const;
    bool is_legal(ChessPosition const& p, Move const& m) const;
    bool is_legal_pawnmove(ChessPosition const& p, Move const& m) const;
    template <int side> bool is_legal_kingmove(ChessPosition const& p, Move const& m) const;
    template <int side>
    void generate_captures(ChessPosition const& p, movetable const& t, MoveList& list);
    template <int side>
    void generate_quiet_moves(ChessPosition const& p, movetable const& t, MoveList& list);

  private:
    template <int side> void prepare(ChessPosition const& p);
    template <int side>
    void serialize(ChessPosition const& p, movetable const& t, MoveList& list, bool quiet);
    // Check bit, legality test and append.
    template <int side, class Legal>
    void add(ChessPosition const& p, MoveList& list, Move m, Legal legal) {
        set_checkstatus<side>(p, m);
        if (legal(m)) list[m_count++] = m;
    }
    // Normal moves of one piece (code `piece`) from s to every square of the targets. The check
    // bit and legality as set_checkstatus and is_legal / is_legal_kingmove decide them, with the
    // parts that depend only on the piece worked out once: a knight, bishop, rook or queen that
    // leaves a discovering square always checks, and an unpinned piece, not in check, always
    // moves legally.
    template <int side, int kind>
    void add_normal_moves(ChessPosition const& p, MoveList& list, Square s, uint64_t targets);
    template <int side> uint64_t enemy_attacks(ChessPosition const& p) const;
    // Own rooks and queens or bishops and queens on a line to the enemy king over occ.
    bool discovers(BitBoard const& occ) const {
        Square const k = m_enemy_king_square;
        return static_cast<bool>((m_attacks->rook(k, occ) & m_own_lines) |
                                 (m_attacks->bishop(k, occ) & m_own_diagonals));
    }
    // No piece but the lifted ones stands strictly between the own king and a.
    bool open(Square a, BitBoard const& lifted) const {
        return !((m_occupancy & ~lifted) & m_connections->line_segment(m_king_square, a));
    }

    Connections const* m_connections;
    Attacks const* m_attacks;
    int m_count;
    BitBoard m_occupancy;
    BitBoard m_pinned;
    BitBoard m_discovering;
    BitBoard m_own;
    BitBoard m_enemy;
    BitBoard m_capturable;
    BitBoard m_own_king;
    BitBoard m_enemy_king;
    BitBoard m_rook_checks;
    BitBoard m_bishop_checks;
    BitBoard m_knight_checks;
    mutable BitBoard m_pawn_checks;
    // Working values of a serialize step: the squares from which each kind (by code and 7)
    // checks directly, the own rooks and queens, bishops and queens, and the in-check flag.
    std::array<uint64_t, 8> m_kind_checks;
    BitBoard m_own_lines;
    BitBoard m_own_diagonals;
    bool m_in_check;
    // In check: the squares where a move other than the king's can end and stay legal (on the
    // line from the king to each checker, the checker's square included); else every square.
    uint64_t m_evasions;
    // Every square the other side attacks over the present occupancy, worked out at the first
    // king move of a serialize step (a square is in it exactly when that side's attackers of it
    // are not empty).
    mutable uint64_t m_enemy_attacks;
    mutable bool m_enemy_attacks_known;
    Square m_king_square;
    Square m_enemy_king_square;
    // Enemy pieces attacking the own king's square with sliders looking through all pieces.
    std::array<Square, 32> m_xray;
    int m_xray_count;
};
