// PieceSquareTables: middle-game and endgame piece-square tables and their incremental sums.
#pragma once

#include <array>
#include <iostream>
#include <utility>

#include "move.h"

// Tables by piece code (0..14) and square (a1 = 0). White codes 1..6 hold the source tables,
// Black codes 9..14 the rank-mirrored sources negated, so Black's sums count against White.
// Code 0 (and the unused 7, 8) is all zero. The sums per code follow every move made and taken
// back through make_move / unmake_move, and are valid only while they do.
class PieceSquareTables {
  public:
    using Table = std::array<std::array<float, 64>, 15>;

    PieceSquareTables();

    // Recomputes every sum from the board: the two table values of the code on each square.
    template <class Position> void init(Position const& position) {
        m_mg_sum.fill(0.0f);
        m_eg_sum.fill(0.0f);
        for (int s = 0; s < 64; ++s) {
            int c = position[s];
            m_mg_sum[c] += m_mg[c][s];
            m_eg_sum[c] += m_eg[c][s];
        }
    }

    // Incremental update for a move about to be made / just taken back (null move: nothing).
    void make_move(Move const& m);
    void unmake_move(Move const& m);

    // Middle-game and endgame sums over all codes, and per kind (White code plus Black code).
    std::pair<float, float> get_score() const;
    std::pair<float, float> get_pawn_score() const { return kind_score(1); }
    std::pair<float, float> get_knight_score() const { return kind_score(2); }
    std::pair<float, float> get_bishop_score() const { return kind_score(3); }
    std::pair<float, float> get_rook_score() const { return kind_score(4); }
    std::pair<float, float> get_queen_score() const { return kind_score(5); }
    std::pair<float, float> get_king_score() const { return kind_score(6); }
    // Sums of one code.
    float mg_sum(int code) const { return m_mg_sum[code]; }
    float eg_sum(int code) const { return m_eg_sum[code]; }
    // Table values of a code on a square.
    float mg(int code, int square) const { return m_mg[code][square]; }
    float eg(int code, int square) const { return m_eg[code][square]; }

    // Recomputes the sums from the board and compares them with the incremental ones (code 0 to
    // 14, tolerance 0.01); a middle-game difference is reported on standard error.
    template <class Position> bool verify_score(Position const& position) const {
        PieceSquareTables fresh(*this);
        fresh.init(position);
        for (int c = 0; c < 15; ++c) {
            if (differ(fresh.m_mg_sum[c], m_mg_sum[c])) {
                std::cerr << "verify correct score[" << c << "].first " << fresh.m_mg_sum[c]
                          << " != incremental score[" << c << "].first " << m_mg_sum[c] << '\n';
                std::cerr << "verify correct score[" << c << "].second " << fresh.m_eg_sum[c]
                          << " != incremental score[" << c << "].second " << m_eg_sum[c] << '\n';
                return false;
            }
            if (differ(fresh.m_eg_sum[c], m_eg_sum[c])) return false;
        }
        return true;
    }

    // The twelve source tables (pawn mg, pawn eg, knight mg, ..., king eg), a1 = 0.
    static const std::array<std::array<float, 64>, 12> sources;

  private:
    std::pair<float, float> kind_score(int c) const {
        return {m_mg_sum[c] + m_mg_sum[c + 8], m_eg_sum[c] + m_eg_sum[c + 8]};
    }
    static bool differ(float a, float b) { return a - b > 0.01f || b - a > 0.01f; }
    // Adds (sign 1) or subtracts (sign -1) the table values of a code on a square; adding the
    // value times -1 is subtracting it, to the last bit.
    template <int sign> void add(int code, int square) {
        if (sign > 0) {
            m_mg_sum[code] += m_mg[code][square];
            m_eg_sum[code] += m_eg[code][square];
        } else {
            m_mg_sum[code] -= m_mg[code][square];
            m_eg_sum[code] -= m_eg[code][square];
        }
    }
    // Adds or subtracts the difference of a code's table values between two squares.
    template <int sign> void move_piece(int code, int from, int to) {
        float const mg = m_mg[code][to] - m_mg[code][from];
        float const eg = m_eg[code][to] - m_eg[code][from];
        if (sign > 0) {
            m_mg_sum[code] += mg;
            m_eg_sum[code] += eg;
        } else {
            m_mg_sum[code] -= mg;
            m_eg_sum[code] -= eg;
        }
    }
    // The update of make_move with sign 1, its inverse with sign -1.
    template <int sign> void update(Move const& m);

    std::array<float, 15> m_mg_sum;
    std::array<float, 15> m_eg_sum;
    Table m_mg;
    Table m_eg;
};
