// Tests of the static evaluation: the report text, colour symmetry, independence from earlier
// evaluations, the special endings through the driver, and the incremental piece-square sums.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "chess_position.h"
#include "evaluation.h"
#include "move_generator.h"
#include "tables.h"

namespace {

Tables& tables() {
    static Tables t;
    return t;
}

// A position and an evaluation bound to it, as the search holds them.
struct Evaluated {
    ChessPosition position{tables()};
    Evaluation evaluation{position, tables()};
    int score = 0;

    void set(std::string const& fen) {
        position.fen(fen);
        evaluation.init();
        score = evaluation.static_eval();
    }
};

// The evaluation of a FEN by a new position and evaluation.
std::unique_ptr<Evaluated> fresh(std::string const& fen) {
    auto e = std::make_unique<Evaluated>();
    e->set(fen);
    return e;
}

// The same position seen from the other side: ranks reversed, colours and side exchanged.
std::string flip_fen(std::string const& fen) {
    std::istringstream in(fen);
    std::string placement, side, castling, ep, rest;
    in >> placement >> side >> castling >> ep;
    std::getline(in, rest);
    std::vector<std::string> ranks;
    std::stringstream ps(placement);
    for (std::string r; std::getline(ps, r, '/');) ranks.push_back(r);
    auto swap_case = [](std::string s) {
        for (char& c : s)
            c = std::isupper(static_cast<unsigned char>(c))
                    ? static_cast<char>(std::tolower(static_cast<unsigned char>(c)))
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    std::string out;
    for (auto it = ranks.rbegin(); it != ranks.rend(); ++it)
        out += (out.empty() ? "" : "/") + swap_case(*it);
    out += side == "w" ? " b " : " w ";
    if (castling == "-") {
        out += "-";
    } else {
        std::string c = swap_case(castling), upper, lower;
        for (char ch : c) (std::isupper(static_cast<unsigned char>(ch)) ? upper : lower) += ch;
        out += upper + lower;
    }
    if (ep == "-")
        out += " -";
    else
        out += std::string(" ") + ep[0] + (ep[1] == '3' ? '6' : '3');
    return out + rest;
}

// One report line: name and the two weighted terms.
struct Line {
    std::string name;
    double mg, eg;
};

struct Report {
    std::vector<Line> lines;
    int total = 0;
};

Report parse(std::string const& text) {
    Report r;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line.rfind("Total score: ", 0) == 0) {
            r.total = std::stoi(line.substr(13));
            continue;
        }
        std::istringstream ls(line);
        Line l;
        ls >> l.name >> l.mg >> l.eg;
        r.lines.push_back(l);
    }
    return r;
}

const char* const feature_names[47] = {"material",
                                       "mobility",
                                       "knight_mobility",
                                       "bishop_mobility",
                                       "rook_mobility",
                                       "queen_mobility",
                                       "development",
                                       "space",
                                       "pst_pawn",
                                       "pst_knight",
                                       "pst_bishop",
                                       "pst_rook",
                                       "pst_queen",
                                       "pst_king",
                                       "pawn_shield",
                                       "king_attack",
                                       "castling_rights",
                                       "pawn_storm",
                                       "open_files_on_king",
                                       "safe_queencheck",
                                       "knight_king_contact",
                                       "bishop_king_contact",
                                       "rook_king_contact",
                                       "queen_king_contact",
                                       "knight_battlefield_contact",
                                       "bishop_battlefield_contact",
                                       "rook_battlefield_contact",
                                       "queen_battlefield_contact",
                                       "knight_battlefield_attack",
                                       "bishop_battlefield_attack",
                                       "rook_battlefield_attack",
                                       "queen_battlefield_attack",
                                       "king_activity",
                                       "locked_up_rook",
                                       "undefended_pieces",
                                       "own_hanging_material",
                                       "rookpawn",
                                       "doubled_pawns",
                                       "weak_pawns",
                                       "isolated_pawns",
                                       "blocked_pawns",
                                       "passed_pawns",
                                       "pawn_islands",
                                       "pinned_pieces",
                                       "bad_bishop",
                                       "opposite_colored_bishops",
                                       "stm"};

std::string const start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Name padded to 30, two numbers right-aligned in 20 with five blanks between.
std::string report_line(std::string const& name, std::string const& mg, std::string const& eg) {
    std::string line = name + std::string(30 - name.size(), ' ');
    line += std::string(20 - mg.size(), ' ') + mg + "     ";
    line += std::string(20 - eg.size(), ' ') + eg;
    return line;
}

TEST(EvaluationReport, StartPosition) {
    for (std::string const side : {"w", "b"}) {
        SCOPED_TRACE(side);
        std::string fen = start;
        fen.replace(fen.find(" w "), 3, " " + side + " ");
        auto e = fresh(fen);
        EXPECT_EQ(e->score, 14);
        std::string const stm = side == "w" ? "14" : "-14";
        std::istringstream in(e->evaluation.report());
        std::string line;
        for (int i = 0; i < 47; ++i) {
            ASSERT_TRUE(std::getline(in, line));
            bool const last = i == 46;
            EXPECT_EQ(line, report_line(feature_names[i], last ? stm : "0", last ? stm : "0"));
        }
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "");
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "");
        ASSERT_TRUE(std::getline(in, line));
        EXPECT_EQ(line, "Total score: " + stm + "     (white's point of view)");
        EXPECT_FALSE(std::getline(in, line));
    }
}

// Varied positions: openings, middle games, Chess960, promotions, pawnless and special endings.
const char* const positions[] = {
    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
    "rnbqkbnr/ppp1pppp/8/3p4/4P3/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 2",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9",
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8",
    "2kr3r/ppp2ppp/2n1b3/2bqp3/8/2NP1N2/PPP1BPPP/R1BQ1RK1 b - - 3 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 0 13",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "8/5pk1/6p1/3Pp3/4P1P1/5K2/8/8 b - - 0 40",
    "8/8/3k4/3p4/3P4/3K4/8/8 w - - 0 1",
    "2b3k1/5ppp/8/8/8/8/5PPP/2B3K1 w - - 0 1",
    "2b3k1/5ppp/8/8/8/8/5PPP/5BK1 w - - 0 1",
    "rnbqkbnr/pppppppp/8/8/8/8/QPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "6k1/7r/8/8/8/8/8/6KR w - - 0 1",
    "6k1/8/8/8/8/8/7K/7R w - - 0 1",
    "k7/8/8/8/4K3/8/8/8 w - - 0 1",
    "4k3/8/8/8/8/8/8/R3K3 w - - 0 1",
    "4k3/8/8/8/8/8/8/RQ2K3 b - - 0 1",
    "k7/8/K7/8/8/8/8/7Q w - - 0 1",
    "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1",
    "7k/8/8/7P/8/8/8/KB6 w - - 0 1",
    "4r3/8/4K3/4P3/8/8/8/k6R w - - 0 1",
    "k7/8/2K5/8/8/8/8/3Q3r b - - 0 1",
    "8/8/8/4k3/8/8/8/2B1KB2 w - - 0 1",
    "k7/8/2K5/8/8/8/8/1B4N1 w - - 0 1",
    "7k/8/8/8/8/8/8/1NN1K3 w - - 0 1",
    "k7/8/7P/8/8/8/8/1K6 w - - 0 1",
    "r5k1/1b3ppp/8/8/3n4/8/5PPP/2R1Q1K1 w - - 0 1",
};

// Every report number negates on the colour-flipped position and the score from the side to
// move's view stays. The one exception is the opposite-coloured-bishops term: the feature is 1
// for either colour, so its own term is the same on both sides and the totals differ by it.
TEST(EvaluationProperties, ColourFlip) {
    for (char const* fen : positions) {
        std::string const flipped = flip_fen(fen);
        SCOPED_TRACE(std::string(fen) + "  /  " + flipped);
        auto a    = fresh(fen);
        auto b    = fresh(flipped);
        Report ra = parse(a->evaluation.report());
        Report rb = parse(b->evaluation.report());
        ASSERT_EQ(ra.lines.size(), 47u);
        ASSERT_EQ(rb.lines.size(), 47u);
        for (int i = 0; i < 47; ++i) {
            double const sign = i == f_opposite_colored_bishops ? 1 : -1;
            EXPECT_EQ(ra.lines[i].mg, sign * rb.lines[i].mg) << feature_names[i];
            EXPECT_EQ(ra.lines[i].eg, sign * rb.lines[i].eg) << feature_names[i];
        }
        if (a->evaluation.feature(f_opposite_colored_bishops) == 0.0f) {
            EXPECT_EQ(a->score, b->score);
            EXPECT_EQ(a->evaluation.total(), -b->evaluation.total());
            EXPECT_EQ(ra.total, -rb.total);
        }
    }
}

// Plays a few random legal moves on the position in step with the evaluation, evaluating at
// every step, then takes them all back.
void random_walk(Evaluated& e, std::mt19937& rng, int plies) {
    MoveGenerator generator(tables());
    std::vector<Move> made;
    for (int i = 0; i < plies; ++i) {
        MoveList list;
        generator.generate_moves(e.position, list);
        if (list.size() == 0) break;
        Move const m = list[static_cast<int>(rng() % static_cast<unsigned>(list.size()))];
        e.position.make_move(m);
        e.evaluation.make_move(m);
        made.push_back(m);
        e.evaluation.static_eval();
    }
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        e.position.unmake_move();
        e.evaluation.unmake_move(*it);
    }
}

// One evaluation object used for all positions, with searches of random lines in between,
// prints exactly what a new one prints.
TEST(EvaluationProperties, IndependentOfHistory) {
    std::mt19937 rng(20261215);
    Evaluated shared;
    for (int round = 0; round < 2; ++round)
        for (char const* fen : positions) {
            SCOPED_TRACE(fen);
            shared.set(fen);
            std::string const first = shared.evaluation.report();
            random_walk(shared, rng, 8);
            auto other = fresh(fen);
            EXPECT_EQ(shared.evaluation.static_eval(), other->score);
            EXPECT_EQ(shared.evaluation.report(), other->evaluation.report());
            EXPECT_EQ(first, other->evaluation.report());
        }
}

// The search's evaluation, which answers positions seen shortly before from its table of
// results, gives what a full evaluation gives, with the same passed pawns and king zones for the
// extensions: along random lines made and taken back, with null moves, so that positions recur
// with either side to move.
TEST(EvaluationProperties, SearchEvaluationEqualsFull) {
    std::mt19937 rng(4242);
    MoveGenerator generator(tables());
    ChessPosition position(tables());
    Evaluation searched(position, tables()), full(position, tables());
    auto compare = [&]() {
        int const s = searched.search_eval();
        ASSERT_EQ(s, full.static_eval()) << position.fen();
        ASSERT_EQ(searched.total(), full.total()) << position.fen();
        ASSERT_EQ(searched.passed_pawns(), full.passed_pawns()) << position.fen();
        ASSERT_EQ(searched.white_king_battlefield(), full.white_king_battlefield());
        ASSERT_EQ(searched.black_king_battlefield(), full.black_king_battlefield());
    };
    for (char const* fen : positions) {
        SCOPED_TRACE(fen);
        position.fen(fen);
        searched.init();
        full.init();
        for (int line = 0; line < 20; ++line) {
            std::vector<Move> made;
            for (int ply = 0; ply < 6; ++ply) {
                compare();
                if (!position.check() && rng() % 4 == 0) {
                    position.make_move(Move());
                    compare();
                    position.unmake_move();
                    compare();
                }
                MoveList list;
                generator.generate_moves(position, list);
                if (list.size() == 0) break;
                Move const m = list[static_cast<int>(rng() % static_cast<unsigned>(list.size()))];
                position.make_move(m);
                searched.make_move(m);
                full.make_move(m);
                made.push_back(m);
            }
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                position.unmake_move();
                searched.unmake_move(*it);
                full.unmake_move(*it);
                compare();
            }
        }
    }
}

// 64-bit FNV-1a of a text.
uint64_t fnv1a(std::string const& text) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

// Scores and report texts recorded once; single-precision sums without fused operations give
// the same bits on every target, so these hold on x86-64 and 32-bit ARM alike.
TEST(EvaluationProperties, SameOnEveryTarget) {
    struct Case {
        char const* fen;
        int score;
        uint64_t report;
    };
    const Case cases[] = {
        {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 75,
         0xf8368525404faabdULL},
        {"r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 14,
         0x12b6d85c5de39734ULL},
        {"r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPPQ2PP/2KR3R w - - 0 13", 232,
         0xd1738f924546e312ULL},
        {"8/5pk1/6p1/3Pp3/4P1P1/5K2/8/8 b - - 0 40", -151, 0x1b5b84a2aea9e4b7ULL},
        {"rnbqkbnr/pppppppp/8/8/8/8/QPPPPPPP/RNBQKBNR w KQkq - 0 1", 2491, 0x04e34d3c453afa9eULL},
        {"2b3k1/5ppp/8/8/8/8/5PPP/2B3K1 w - - 0 1", 9, 0x7cda4c845ba19bb5ULL},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fen);
        auto e = fresh(c.fen);
        EXPECT_EQ(e->score, c.score);
        EXPECT_EQ(fnv1a(e->evaluation.report()), c.report) << e->evaluation.report();
    }
}

// Feature values of the evaluation's own rules (White's point of view).
struct FeatureCase {
    char const* fen;
    int feature;
    float value;
};

TEST(EvaluationFeatures, Table) {
    const FeatureCase cases[] = {
        // rooks and king in the corner: both trapped, then only Black's
        {"6kr/8/8/8/8/8/8/6KR w - - 0 1", f_locked_up_rook, 0.0f},
        {"6kr/8/8/8/8/8/7K/7R w - - 0 1", f_locked_up_rook, 1.0f},
        // bishops on one colour, then on different colours
        {"5b1k/8/8/8/8/8/8/2B4K w - - 0 1", f_opposite_colored_bishops, 0.0f},
        {"2b4k/8/8/8/8/8/8/2B4K w - - 0 1", f_opposite_colored_bishops, 1.0f},
        // a passer on h6 against a bare king out of its square
        {"k7/8/7P/8/8/8/8/1K6 w - - 0 1", f_passed_pawns, 400.0f},
        // a passer on rank 3 alone has no base score and so no bonus
        {"k7/8/8/8/8/P7/8/1K6 w - - 0 1", f_passed_pawns, 0.0f},
        // without pawns: the king in the centre (phase 0, so the full value)
        {"k7/8/8/8/4K3/8/8/8 w - - 0 1", f_king_activity, 3.0f},
        // without pawns every file is without pawns: a rook on one counts
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", f_development, 20.0f},
        {"4k2r/8/8/8/8/8/8/R3K3 w - - 0 1", f_development, 0.0f},
        // castling rights
        {"r3k2r/8/8/8/8/8/8/R3K2R w K - 0 1", f_castling_rights, 20.0f},
        {"r3k2r/8/8/8/8/8/8/R3K2R w q - 0 1", f_castling_rights, -20.0f},
        // a pinned black knight
        {"4k3/8/2n5/8/B7/8/8/4K3 w - - 0 1", f_pinned_pieces, 1.0f},
        // a shield only counts with a pawn on the king's own file
        {"6k1/8/8/8/8/8/5P1P/6K1 w - - 0 1", f_pawn_shield, 0.0f},
        {"6k1/8/8/8/8/8/5PPP/6K1 w - - 0 1", f_pawn_shield, 30.0f},
    };
    for (FeatureCase const& c : cases) {
        SCOPED_TRACE(c.fen);
        auto e = fresh(c.fen);
        EXPECT_FLOAT_EQ(e->evaluation.feature(c.feature), c.value);
    }
}

// Opposite-coloured bishops halve the whole weighted sum, the feature's own term included.
TEST(EvaluationDriver, OppositeBishopsHalveTheSum) {
    auto e = fresh("2b3k1/5ppp/8/8/8/8/5PPP/2B3K1 w - - 0 1");
    ASSERT_EQ(e->evaluation.feature(f_opposite_colored_bishops), 1.0f);
    Weight const w;
    float const phase = 600.0f / 6200.0f; // two bishops on the board
    float sum         = 0.0f;
    for (int i = 0; i < feature_count; ++i)
        sum += e->evaluation.feature(i) * w.eg()[i] * (1.0f - phase) +
               e->evaluation.feature(i) * w.mg()[i] * phase;
    EXPECT_EQ(e->evaluation.total(), std::round(sum / 2.0f));
    EXPECT_EQ(e->score, static_cast<int>(e->evaluation.total()));
}

// Special endings through the driver: the recogniser's score from the side to move's view; the
// report's total stays the weighted sum.
TEST(EvaluationDriver, SpecialEndings) {
    struct Case {
        char const* fen;
        int white_view;
    };
    const Case cases[] = {
        {"4k3/8/8/8/8/4B3/8/2B1K3 w - - 0 1", 0},  {"4k3/8/8/8/8/4B3/8/2B1K3 b - - 0 1", 0},
        {"8/4k3/8/4K3/4P3/8/8/8 w - - 0 1", 0},    {"8/4k3/8/4K3/4P3/8/8/8 b - - 0 1", 403},
        {"8/8/8/4p3/4k3/8/4K3/8 w - - 0 1", -403}, {"7k/8/8/7P/8/8/8/KB6 w - - 0 1", 0},
        {"7k/8/8/8/8/8/8/1NN1K3 b - - 0 1", 100},  {"4r3/8/4K3/4P3/8/8/8/k6R b - - 0 1", 400},
        {"k7/8/2K5/8/8/8/8/3Q3r w - - 0 1", 365},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.fen);
        auto e        = fresh(c.fen);
        int const stm = e->position.stm() ? 1 : -1;
        EXPECT_EQ(e->score, c.white_view * stm);
        EXPECT_EQ(e->evaluation.total(), static_cast<float>(c.white_view));
    }
    // Rook against king: positive for White, negated with Black to move, and the report keeps
    // the weighted sum.
    auto w = fresh("8/8/8/8/2k5/8/8/R3K3 w - - 0 1");
    auto b = fresh("8/8/8/8/2k5/8/8/R3K3 b - - 0 1");
    EXPECT_GT(w->score, 1000);
    EXPECT_LT(b->score, -1000);
    // c4 is on the third ring (800) and 3 from e1: the score is |total| + 770, the report's
    // total (truncated after every term) stays near the weighted sum
    EXPECT_NEAR(parse(w->evaluation.report()).total, w->score - 770, 47);
    EXPECT_EQ(w->evaluation.total(), static_cast<float>(w->score));
    EXPECT_EQ(b->evaluation.total(), static_cast<float>(-b->score));
}

// The piece-square sums kept move by move equal a fresh computation along random lines (exactly:
// the table values are multiples of 1/1024), and are back where they started after taking the
// moves back.
TEST(PieceSquareTables, IncrementalEqualsFresh) {
    std::mt19937 rng(7);
    MoveGenerator generator(tables());
    const char* const starts[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "1nbbnrkr/p1p1ppp1/3p4/1p3P1p/3Pq2P/8/PPP1P1P1/QNBBNRKR w HFhf - 0 9",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6 0 2",
    };
    for (char const* fen : starts) {
        SCOPED_TRACE(fen);
        for (int line = 0; line < 6; ++line) {
            ChessPosition p(tables());
            p.fen(fen);
            PieceSquareTables pst;
            pst.init(p);
            PieceSquareTables const before = pst;
            std::vector<Move> made;
            for (int ply = 0; ply < 40; ++ply) {
                MoveList list;
                generator.generate_moves(p, list);
                if (list.size() == 0) break;
                Move const m = list[static_cast<int>(rng() % static_cast<unsigned>(list.size()))];
                pst.make_move(m);
                p.make_move(m);
                made.push_back(m);
                ASSERT_TRUE(pst.verify_score(p)) << m.algebraic(true);
                PieceSquareTables recomputed;
                recomputed.init(p);
                for (int c = 0; c < 15; ++c) {
                    ASSERT_EQ(pst.mg_sum(c), recomputed.mg_sum(c)) << m.algebraic(true);
                    ASSERT_EQ(pst.eg_sum(c), recomputed.eg_sum(c)) << m.algebraic(true);
                }
            }
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                p.unmake_move();
                pst.unmake_move(*it);
                ASSERT_TRUE(pst.verify_score(p)) << it->algebraic(true);
            }
            for (int c = 0; c < 15; ++c) {
                EXPECT_EQ(pst.mg_sum(c), before.mg_sum(c));
                EXPECT_EQ(pst.eg_sum(c), before.eg_sum(c));
            }
        }
    }
}

} // namespace
