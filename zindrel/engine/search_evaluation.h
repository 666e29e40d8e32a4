// SearchEvaluation: the static score the search asks for (material only until the full
// evaluation is wired in), with the sets the extension rules read.
#pragma once

#include "bitboard.h"
#include "chess_position.h"
#include "move.h"
#include "tables.h"

class SearchEvaluation {
  public:
    SearchEvaluation(ChessPosition const& position, Tables const&) : m_position(position) {}

    // Material balance in centipawns from the side to move's view.
    int static_eval() const {
        static constexpr int value[15] = {0, 100,  300,  300,  500,  900,  0, 0,
                                          0, -100, -300, -300, -500, -900, 0};
        int total                      = 0;
        for (int code = 1; code < 15; ++code)
            total += value[code] * m_position.piece(code).popcount();
        return m_position.stm() == 1 ? total : -total;
    }
    void init() {}
    void make_move(Move const&) {}
    void unmake_move(Move const&) {}
    BitBoard passed_pawns() const { return BitBoard(); }
    BitBoard white_king_battlefield() const { return BitBoard(); }
    BitBoard black_king_battlefield() const { return BitBoard(); }

  private:
    ChessPosition const& m_position;
};
