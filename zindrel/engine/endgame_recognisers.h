// Scores of special endings (lone king against a few pieces, rook and pawn against rook, queen
// against rook) from White's point of view.
#pragma once

#include <cassert>

#include "attacks.h"
#include "masks.h"

namespace endgame {

// The strong side's king, the defending king and the sign (+1 White strong, -1 Black strong).
struct Sides {
    Square strong_king;
    Square weak_king;
    int sign;
};

template <class Position> Sides sides(Position const& p, bool white_strong) {
    Square const wk = p.white_king().get_first_square();
    Square const bk = p.black_king().get_first_square();
    assert(wk.on_board() && bk.on_board());
    return white_strong ? Sides{wk, bk, 1} : Sides{bk, wk, -1};
}

// Ring of a square counted from the edge: 0 border, 1, 2, 3 the centre four.
inline int ring(Square const& s) {
    BitBoard const& b = s.bitboard();
    if (b & border) return 0;
    if (b & border_minus1) return 1;
    if (b & border_minus2) return 2;
    return 3;
}

// An ending with one pawn, seen with the pawn's side moving up the board (Black mirrored top to
// bottom) and, when flopped, with the pawn on files a-d.
struct PawnEnding {
    Square pawn;
    Square strong_king;
    Square weak_king;
    Square bishop; // 64 when there is none
    int sign;
    bool strong_to_move;
};

template <class Position> PawnEnding normalise(Position const& p, bool flop_to_queen_side) {
    bool const white_strong = static_cast<bool>(p.white_pawn());
    Sides const s           = sides(p, white_strong);
    BitBoard const pawns    = white_strong ? p.white_pawn() : p.black_pawn();
    BitBoard const bishops  = white_strong ? p.white_bishop() : p.black_bishop();
    PawnEnding e{pawns.get_first_square(),   s.strong_king, s.weak_king,
                 bishops.get_first_square(), s.sign,        p.stm() == (white_strong ? 1 : 0)};
    if (!white_strong) {
        e.pawn        = flip(e.pawn);
        e.strong_king = flip(e.strong_king);
        e.weak_king   = flip(e.weak_king);
        if (e.bishop.on_board()) e.bishop = flip(e.bishop);
    }
    if (flop_to_queen_side && (e.pawn.bitboard() & kings_half)) {
        e.pawn        = flop(e.pawn);
        e.strong_king = flop(e.strong_king);
        e.weak_king   = flop(e.weak_king);
        if (e.bishop.on_board()) e.bishop = flop(e.bishop);
    }
    return e;
}

// Queen or rook against a bare king: drive the king to the edge and close in.
template <class Position>
int KQK_or_KRK(Position const& p, Distance const& d, float total, bool white_strong) {
    static constexpr int edge_bonus[4] = {1000, 900, 800, 0};
    Sides const s                      = sides(p, white_strong);
    float const t                      = total < 0 ? -total : total;
    return s.sign * static_cast<int>(t + static_cast<float>(edge_bonus[ring(s.weak_king)]) -
                                     static_cast<float>(10 * d(s.weak_king, s.strong_king)));
}

template <class Position> int KQK(Position const& p, Distance const& d, float total) {
    return KQK_or_KRK(p, d, total, static_cast<bool>(p.white_queen()));
}

template <class Position> int KRK(Position const& p, Distance const& d, float total) {
    return KQK_or_KRK(p, d, total, static_cast<bool>(p.white_rook()));
}

// Two knights: only a lone king already in a corner gives chances.
template <class Position> int KNNK(Position const& p) {
    if (p.white_knight() && (p.black_king() & corner)) return 100;
    if (p.black_knight() && (p.white_king() & corner)) return -100;
    return 0;
}

// Two bishops: a draw on one colour, else centralise the strong king and corner the other.
template <class Position> int KBBK(Position const& p, Distance const& d) {
    bool const white_strong = static_cast<bool>(p.white_bishop());
    BitBoard const bishops  = white_strong ? p.white_bishop() : p.black_bishop();
    if (!(bishops & ~white_squares) || !(bishops & ~black_squares)) return 0;
    Sides const s = sides(p, white_strong);
    int const v   = 1000 - 100 * d(s.strong_king, bigcentre | c2f2b3g3b6g6c7f7) -
                  10 * d(s.weak_king, corner) + 10 * d(s.weak_king, centre) -
                  d(s.weak_king, s.strong_king);
    return s.sign * v;
}

// Bishop and knight: drive the king into a corner of the bishop's colour.
template <class Position> int KBNK(Position const& p, Distance const& d) {
    static constexpr int edge_bonus[4] = {660, 640, 620, 600};
    bool const white_strong            = static_cast<bool>(p.white_bishop());
    BitBoard const bishop              = white_strong ? p.white_bishop() : p.black_bishop();
    Sides const s                      = sides(p, white_strong);
    BitBoard const& target             = (bishop & white_squares) ? white_corner : black_corner;
    return s.sign * (edge_bonus[ring(s.weak_king)] - 10 * d(s.weak_king, target) -
                     d(s.weak_king, s.strong_king));
}

// King and pawn against king, by the rule of the square, opposition and the rook-pawn corner.
template <class Position> int KPK(Position const& p, Distance const& d) {
    PawnEnding const e = normalise(p, true);
    int const pawn     = e.pawn.id();
    int const rank     = pawn / 8 + 1;
    assert(rank >= 2 && rank <= 7);
    Square const a8(56);
    if (pawn % 8 == 0) {
        int const v = d(e.weak_king, a8);
        return v == 1 ? 0 : e.sign * v;
    }
    // base and limit by rank 1..8 (ranks 1 and 8 hold no pawn; their rows keep reads in range)
    static constexpr int base[9]  = {0, 300, 300, 300, 400, 500, 600, 700, 700};
    static constexpr int limit[9] = {0, 5, 5, 5, 4, 3, 2, 1, 1};
    int const r                   = rank < 1 ? 1 : rank > 8 ? 8 : rank;
    int const dw                  = d(e.weak_king, e.pawn);
    int const ds                  = d(e.strong_king, e.pawn);
    int const kw                  = e.weak_king.id();
    if (dw <= limit[r] && ds > dw && !e.strong_to_move) return 0;
    if (r >= 7) {
        if (kw == pawn + 7 || kw == pawn + 9) return 0;
        return e.sign * (base[r] + dw);
    }
    if (kw == pawn + 8 || kw == pawn + 16) return 0;
    if (r <= 4 && e.strong_king.id() == pawn + 8 && kw == pawn + 24 && e.strong_to_move) return 0;
    return e.sign * (base[r] + dw);
}

// Bishop and rook pawn with the bishop not controlling the corner and the king there: a draw;
// otherwise the ordinary evaluation.
template <class Position> int KBPK(Position const& p, Distance const& d, float total) {
    PawnEnding const e = normalise(p, true);
    if (e.pawn.id() % 8 == 0 && d(e.weak_king, Square(56)) <= 1 &&
        (e.bishop.bitboard() & black_squares))
        return 0;
    return static_cast<int>(total);
}

// Rook and pawn against rook: the defending king's distance to the queening path decides.
template <class Position> int KRPKR(Position const& p, Distance const& d) {
    PawnEnding const e = normalise(p, false);
    int const rank     = e.pawn.id() / 8 + 1;
    assert(rank >= 2 && rank <= 7);
    // A pawn on rank 2 (or, never on a legal board, rank 1) aims at rank 7.
    int const n      = rank <= 2 ? 5 : 8 - rank;
    int const target = rank <= 2 ? e.pawn.id() % 8 + 48 : e.pawn.id() + 8 * n;
    int ds           = d(e.strong_king, e.pawn);
    if (ds > 8) ds = 8;
    int v = 100 * (d(e.weak_king, Square(target)) - n) + 10 - 10 * ds;
    if (v <= 0) v = 10;
    return e.sign * v;
}

// Queen against rook: the rook's king near the edge, the kings close, the rook near its king.
template <class Position> int KQKR(Position const& p, Distance const& d) {
    static constexpr int edge_bonus[4] = {360, 340, 320, 300};
    bool const white_strong            = static_cast<bool>(p.white_queen());
    Sides const s                      = sides(p, white_strong);
    Square const rook = (white_strong ? p.black_rook() : p.white_rook()).get_first_square();
    return s.sign *
           (edge_bonus[ring(s.weak_king)] - d(s.weak_king, s.strong_king) + d(s.weak_king, rook));
}

} // namespace endgame
