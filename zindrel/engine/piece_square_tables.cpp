// The piece-square source tables and the incremental update of the piece-square sums.
#include "piece_square_tables.h"

namespace {

using Half = std::array<std::array<float, 4>, 8>; // [rank 1..8][file a..d]
using Full = std::array<float, 64>;

// clang-format off
// The source tables, files a-d of each rank; files e-h mirror them (e = d, f = c, g = b, h = a).
// Rank 1 is the first row. Order: pawn mg, pawn eg, knight mg, knight eg, bishop mg, bishop eg,
// rook mg, rook eg, queen mg, queen eg, king mg, king eg.
constexpr std::array<Half, 12> half_sources = {{
    // pawn, middle game
    //      a          b          c          d
    {{{{    0.0f,      0.0f,      0.0f,      0.0f}},     // 1
      {{    0.0f,      0.0f,      0.0f,     -1.3915f}},  // 2
      {{    0.0f,      0.0f,      0.0f,      0.0f}},     // 3
      {{    1.0f,      0.0f,     15.3069f,  18.09f}},    // 4
      {{    3.0f,      4.0f,      9.0f,     11.0f}},     // 5
      {{    4.0f,      6.0f,      8.0f,      9.0f}},     // 6
      {{    0.0f,      0.0f,      0.0f,      0.0f}},     // 7
      {{    0.0f,      0.0f,      0.0f,      0.0f}}}},   // 8
    // pawn, endgame
    {{{{    0.0f,      0.0f,      0.0f,      0.0f}},
      {{  -27.77f,   -27.77f,   -27.77f,   -27.77f}},
      {{  -16.662f,  -16.662f,  -16.662f,  -16.662f}},
      {{   -5.554f,   -5.554f,   -5.554f,   -5.554f}},
      {{    5.554f,    5.554f,    5.554f,    5.554f}},
      {{   16.662f,   16.662f,   16.662f,   16.662f}},
      {{   27.77f,    27.77f,    27.77f,    27.77f}},
      {{    0.0f,      0.0f,      0.0f,      0.0f}}}},
    // knight, middle game
    {{{{  -13.5461f, -11.2156f,  -8.885f,   -6.5545f}},
      {{  -11.0f,     -4.0f,      0.0f,      2.0f}},
      {{   -8.0f,      2.0f,      7.0f,      8.0f}},
      {{   -4.224f,    5.098f,   10.9242f,   9.759f}},
      {{   -3.0f,      6.0f,     12.0f,     13.0f}},
      {{   -5.0f,      4.0f,      9.0f,     10.0f}},
      {{  -10.0f,     -3.0f,      1.0f,      3.0f}},
      {{  -16.0f,    -12.0f,     -9.0f,     -7.0f}}}},
    // knight, endgame
    {{{{   -0.0658f,  -0.045f,   -0.03f,    -0.02f}},
      {{   -0.045f,   -0.02f,     0.0f,      0.01f}},
      {{   -0.03f,     0.0f,      0.03f,     0.045f}},
      {{   -0.02f,     0.01f,     0.045f,    0.07f}},
      {{   -0.02f,     0.01f,     0.045f,    0.07f}},
      {{   -0.03f,     0.0f,      0.03f,     0.045f}},
      {{   -0.045f,   -0.02f,     0.0f,      0.01f}},
      {{   -0.0658f,  -0.045f,   -0.03f,    -0.02f}}}},
    // bishop, middle game
    {{{{   -8.0f,     -4.0f,     -6.0f,     -5.0f}},
      {{   -3.0f,      5.0f,      1.0f,      2.0f}},
      {{   -2.0f,      2.0f,      4.0f,      3.0f}},
      {{   -2.0f,      3.0f,      4.0f,      6.0f}},
      {{   -3.0f,      4.0f,      3.0f,      5.0f}},
      {{   -4.0f,      1.0f,      2.0f,      2.0f}},
      {{   -5.0f,     -2.0f,     -1.0f,     -1.0f}},
      {{   -9.0f,     -6.0f,     -6.0f,     -6.0f}}}},
    // bishop, endgame
    {{{{  -10.0f,     -6.0f,     -5.0f,     -4.0f}},
      {{   -6.0f,     -2.0f,     -1.0f,      0.0f}},
      {{   -5.0f,     -1.0f,      2.0f,      3.0f}},
      {{   -4.0f,      0.0f,      3.0f,      5.0f}},
      {{   -4.0f,      0.0f,      3.0f,      5.0f}},
      {{   -5.0f,     -1.0f,      2.0f,      3.0f}},
      {{   -6.0f,     -2.0f,     -1.0f,      0.0f}},
      {{  -10.0f,     -6.0f,     -5.0f,     -4.0f}}}},
    // rook, middle game
    {{{{  -32.69f,   -21.7171f, -14.4019f,   0.2286f}},
      {{  -20.0f,    -12.0f,     -6.0f,      0.0f}},
      {{  -16.0f,     -9.0f,     -4.0f,      0.0f}},
      {{  -14.0f,     -8.0f,     -3.0f,      1.0f}},
      {{  -12.0f,     -6.0f,     -2.0f,      2.0f}},
      {{  -10.0f,     -4.0f,      0.0f,      3.0f}},
      {{    6.0f,     10.0f,     12.0f,     14.0f}},
      {{   -8.0f,     -4.0f,      0.0f,      2.0f}}}},
    // rook, endgame
    {{{{   -4.0f,     -2.0f,     -1.0f,      0.0f}},
      {{   -2.0f,      0.0f,      1.0f,      2.0f}},
      {{   -2.0f,      0.0f,      1.0f,      2.0f}},
      {{   -2.0f,      0.0f,      1.0f,      2.0f}},
      {{   -2.0f,      0.0f,      1.0f,      2.0f}},
      {{   -2.0f,      0.0f,      1.0f,      2.0f}},
      {{    4.0f,      5.0f,      6.0f,      6.0f}},
      {{    0.0f,      1.0f,      2.0f,      2.0f}}}},
    // queen, middle game
    {{{{  -12.0f,     -8.0f,     -4.0f,     -2.0f}},
      {{  -10.0f,     -4.0f,      2.0f,      4.0f}},
      {{   -9.0f,     -1.0f,      8.0f,     12.0f}},
      {{   -8.4722f,   1.2878f,  13.2167f,  20.8078f}},
      {{   -8.0f,      2.0f,     13.0f,     20.0f}},
      {{   -9.0f,      0.0f,      9.0f,     14.0f}},
      {{  -10.0f,     -4.0f,      2.0f,      5.0f}},
      {{  -14.0f,    -10.0f,     -6.0f,     -4.0f}}}},
    // queen, endgame
    {{{{  -20.0f,    -12.0f,     -8.0f,     -6.0f}},
      {{  -12.0f,     -4.0f,      0.0f,      2.0f}},
      {{   -8.0f,      0.0f,      6.0f,      8.0f}},
      {{   -6.0f,      2.0f,      8.0f,     12.0f}},
      {{   -6.0f,      2.0f,      8.0f,     12.0f}},
      {{   -8.0f,      0.0f,      6.0f,      8.0f}},
      {{  -12.0f,     -4.0f,      0.0f,      2.0f}},
      {{  -20.0f,    -12.0f,     -8.0f,     -6.0f}}}},
    // king, middle game
    {{{{    5.4f,      5.4f,      5.4f,      5.4f}},
      {{    3.8571f,   3.8571f,   3.8571f,   3.8571f}},
      {{    2.3143f,   2.3143f,   2.3143f,   2.3143f}},
      {{    0.7714f,   0.7714f,   0.7714f,   0.7714f}},
      {{   -0.7714f,  -0.7714f,  -0.7714f,  -0.7714f}},
      {{   -2.3143f,  -2.3143f,  -2.3143f,  -2.3143f}},
      {{   -3.8571f,  -3.8571f,  -3.8571f,  -3.8571f}},
      {{   -5.4f,     -5.4f,     -5.4f,     -5.4f}}}},
    // king, endgame
    {{{{  -24.0f,    -14.0f,     -8.0f,     -4.0f}},
      {{  -16.0f,     -7.0f,      0.0f,      4.0f}},
      {{  -10.0f,     -2.0f,      7.0f,     12.0f}},
      {{   -7.3471f,   0.5779f,  12.025f,   18.1889f}},
      {{   -7.0f,      1.0f,     12.0f,     18.0f}},
      {{  -10.0f,     -2.0f,      7.0f,     12.0f}},
      {{  -16.0f,     -7.0f,      0.0f,      4.0f}},
      {{  -24.0f,    -14.0f,     -8.0f,     -4.0f}}}},
}};
// clang-format on

// Nearest multiple of 1/1024. With every table value such a multiple, each sum of a few dozen
// values (and each difference) is exact in single precision: the sums kept move by move equal a
// fresh sum bit for bit, whatever the order of the moves, and Black's sums are exactly the
// negated White sums of the mirrored position.
constexpr float quantise(float v) {
    double const scaled = static_cast<double>(v) * 1024.0;
    return static_cast<float>(static_cast<long long>(scaled + (scaled < 0 ? -0.5 : 0.5)) / 1024.0);
}

// Expands the half tables into full 64-square tables, mirroring files a-d onto h-e.
constexpr std::array<Full, 12> expand(std::array<Half, 12> const& half) {
    std::array<Full, 12> full{};
    for (int t = 0; t < 12; ++t)
        for (int s = 0; s < 64; ++s) {
            int file   = s % 8;
            full[t][s] = quantise(half[t][s / 8][file < 4 ? file : 7 - file]);
        }
    return full;
}

} // namespace

const std::array<std::array<float, 64>, 12> PieceSquareTables::sources = expand(half_sources);

// Sums 0; White codes take the sources, Black codes the rank-mirrored sources negated.
PieceSquareTables::PieceSquareTables() : m_mg_sum{}, m_eg_sum{}, m_mg{}, m_eg{} {
    for (int kind = 1; kind <= 6; ++kind) {
        std::array<float, 64> const& mg = sources[2 * (kind - 1)];
        std::array<float, 64> const& eg = sources[2 * (kind - 1) + 1];
        for (int s = 0; s < 64; ++s) {
            m_mg[kind][s]     = mg[s];
            m_eg[kind][s]     = eg[s];
            m_mg[kind + 8][s] = -mg[s ^ 56];
            m_eg[kind + 8][s] = -eg[s ^ 56];
        }
    }
}

void PieceSquareTables::make_move(Move const& m) {
    update<1>(m);
}

void PieceSquareTables::unmake_move(Move const& m) {
    update<-1>(m);
}

// Moves of each kind change the sums of the moving, captured and promoted codes; castling moves
// king and rook to their castled squares. Assumes the move fits the position it was made on.
template <int sign> void PieceSquareTables::update(Move const& m) {
    if (m.word() == 0 || m.code() == nullmove) return;
    int const c = m.piece_id();
    int const x = m.capture_id();
    int const f = m.from().id();
    int const t = m.to().id();
    switch (m.code()) {
    case normal_move:
        // Code 0 (no capture) has tables of +0, so its sum stays +0 without the update.
        move_piece<sign>(c, f, t);
        if (x) add<-sign>(x, t);
        break;
    case promo_queen:
    case promo_rook:
    case promo_bishop:
    case promo_knight: {
        int const promoted = (t > f ? 1 : 9) + 6 - static_cast<int>(m.code());
        add<-sign>(x, t);
        add<-sign>(c, f);
        add<sign>(promoted, t);
        break;
    }
    case castling: {
        bool const white  = f < 8;
        int const king    = white ? 6 : 14;
        int const rook    = white ? 4 : 12;
        int const base    = white ? 0 : 56;
        bool const a_side = t < f;
        add<-sign>(king, f);
        add<-sign>(rook, t);
        add<sign>(king, base + (a_side ? 2 : 6));
        add<sign>(rook, base + (a_side ? 3 : 5));
        break;
    }
    case en_passant:
        move_piece<sign>(c, f, t);
        add<-sign>(x, t ^ 8);
        break;
    default:
        break;
    }
}

std::pair<float, float> PieceSquareTables::get_score() const {
    float mg = 0.0f, eg = 0.0f;
    for (int c = 0; c < 15; ++c) {
        mg += m_mg_sum[c];
        eg += m_eg_sum[c];
    }
    return {mg, eg};
}
