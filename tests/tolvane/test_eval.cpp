// Evaluation: worked term values, scaling of drawish endings, driver edge cases, and the
// colour-mirror property.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "engine_state.h"
#include "eval.h"
#include "eval_pawns.h"
#include "eval_pieces.h"
#include "hash_keys.h"
#include "hash_table.h"
#include "make_move.h"
#include "movegen.h"

namespace {

class Eval : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        init_zobrist();
        set_hash_size_mb(MIN_HASH_MB);
        alloc_hash_tables();
    }
    static void TearDownTestSuite() { free_hash_tables(); }

    // Loads fen with an empty cache, no lazy exit, no tablebases and the start position's
    // material as the search's root material.
    static bool load(const std::string& fen) {
        if (load_fen(fen.c_str()) != 1) {
            ADD_FAILURE() << "refused: " << fen;
            return false;
        }
        clear_hash_tables();
        lazy_eval_on               = 0;
        egtb_enabled               = 0;
        egbb_loaded                = 0;
        root_material.piece[WHITE] = root_material.piece[BLACK] = 3275;
        root_material.pawn[WHITE] = root_material.pawn[BLACK] = 800;
        return true;
    }

    // Full evaluation from a cleared cache.
    static int full_eval() {
        clear_hash_tables();
        return evaluate(-9999, 9999);
    }
};

// Rank-mirrored position: colours, side to move, castling and en passant swapped.
std::string mirror_fen(const std::string& fen) {
    std::vector<std::string> fields;
    size_t pos = 0;
    while (pos < fen.size()) {
        size_t end = fen.find(' ', pos);
        if (end == std::string::npos) end = fen.size();
        fields.push_back(fen.substr(pos, end - pos));
        pos = end + 1;
    }
    auto swap_case = [](std::string s) {
        for (char& c : s)
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    std::string board, rank;
    for (char c : fields[0] + "/") {
        if (c != '/') {
            rank += c;
            continue;
        }
        board = board.empty() ? rank : rank + "/" + board;
        rank.clear();
    }
    std::string out = swap_case(board) + (fields[1] == "w" ? " b " : " w ");
    out += fields.size() > 2 && fields[2] != "-" ? swap_case(fields[2]) : "-";
    std::string ep = fields.size() > 3 ? fields[3] : "-";
    if (ep != "-") ep[1] = static_cast<char>('9' - ep[1] + '0');
    return out + " " + ep;
}

enum term_kind { PAWN_MG, PAWN_EG, PAWN_ENDGAME_PATH, OUTPOST, SHELTER, TRAPPED };

struct term_case {
    const char* fen;
    term_kind term;
    const char* square;
    int expected;
};

int square_of(const char* name) {
    return make_square(name[0] - 'a', '8' - name[1]);
}

// Value of one term on the loaded position.
int term_value(term_kind term, int sq) {
    scan_pawn_files();
    int out[2];
    switch (term) {
    case PAWN_MG:
    case PAWN_EG:
        if (board_color[sq] == WHITE)
            eval_pawn_white_full(sq, out);
        else
            eval_pawn_black_full(sq, out);
        return term == PAWN_MG ? out[0] : out[1];
    case PAWN_ENDGAME_PATH:
        return board_color[sq] == WHITE ? eval_pawn_white(sq) : eval_pawn_black(sq);
    case OUTPOST:
        return knight_outpost_bonus(sq);
    case SHELTER:
        return board_color[sq] == WHITE ? white_king_shelter(sq) : black_king_shelter(sq);
    case TRAPPED:
        eval_white = eval_black = 0;
        eval_trapped_bishops();
        return eval_white - eval_black;
    }
    return 0;
}

TEST_F(Eval, WorkedTermValues) {
    const term_case cases[] = {
        // a2 and a3: both isolated on a free file (passed with factor 0); only a3 is doubled.
        {"4k3/8/8/8/8/P7/P7/4K3 w - -", PAWN_MG, "a3", 1 - 8 - 8 - 8 + 10},
        {"4k3/8/8/8/8/P7/P7/4K3 w - -", PAWN_EG, "a3", 1 + 20 - 16 - 16 + 20},
        {"4k3/8/8/8/8/P7/P7/4K3 w - -", PAWN_MG, "a2", 0 - 8 - 8 + 10},
        {"4k3/8/8/8/8/P7/P7/4K3 w - -", PAWN_EG, "a2", 0 + 20 - 16 + 20},
        // Passed e6 with d4 beside it: 36 + 30 middlegame, 78 + 40 endgame; e7 is guarded.
        {"4k3/8/4P3/4K3/3P4/8/8/8 w - -", PAWN_MG, "e6", 16 + 36 + 30},
        {"4k3/8/4P3/4K3/3P4/8/8/8 w - -", PAWN_EG, "e6", 16 + 20 + 78 + 40},
        {"4k3/8/4P3/4K3/3P4/8/8/8 w - -", PAWN_ENDGAME_PATH, "e6", 20 + 78 + 40},
        // Same for Black: passed e3 with d5 beside it.
        {"8/8/8/3p4/4k3/4p3/8/4K3 b - -", PAWN_EG, "e3", 16 + 20 + 78 + 40},
        // a5 against the king on h5: outside the square, 240 more (either side to move).
        {"8/8/8/P6k/8/8/8/4K3 w - -", PAWN_EG, "a5", 3 + 20 - 16 + 72 + 20 + 18 + 240},
        {"8/8/8/P6k/8/8/8/4K3 b - -", PAWN_EG, "a5", 3 + 20 - 16 + 72 + 20 + 18 + 240},
        {"8/8/8/P2k4/8/8/8/4K3 w - -", PAWN_EG, "a5", 3 + 20 - 16 + 48 + 20 + 18},
        {"8/8/8/P6k/8/8/8/4K3 w - -", PAWN_MG, "a5", 3 - 8 - 8 + 18 + 10},
        // Rook on e1 behind the passed e5 pawn counts through the knight on e3.
        {"4k3/8/8/4P3/8/4N3/8/4RK2 w - -", PAWN_EG, "e5", 12 + 20 - 20 + 42 + 20 + 18 + 70},
        {"4k3/8/8/4P3/8/4N3/8/4RK2 w - -", PAWN_MG, "e5", 12 - 10 - 10 + 18 + 10},
        // A pawn blocked by an enemy pawn is never passed or candidate; here it is backward.
        {"4k3/8/8/8/2PpP3/3P4/8/4K3 w - -", PAWN_MG, "d3", 4 - 10},
        {"4k3/8/8/8/2PpP3/3P4/8/4K3 w - -", PAWN_EG, "d3", 4 + 20 - 10},
        // On rank 2 with neighbours on rank 4 and a pawn two squares ahead: backward.
        {"4k3/8/8/8/2PpP3/8/3P4/4K3 w - -", PAWN_MG, "d2", -5 - 10},
        {"4k3/8/8/8/2PpP3/8/3P4/4K3 w - -", PAWN_EG, "d2", -5 + 20 - 10},
        // The same neighbours with d4 free: not backward.
        {"4k3/8/8/3p4/2P1P3/3P4/8/4K3 w - -", PAWN_MG, "d3", 4},
        // Candidates on the rook files: the a-pawn on h4 (h6) is no neighbour of h4 (a4).
        {"4k3/8/8/6p1/p6P/6P1/8/4K3 w - -", PAWN_MG, "h4", 2 + 10},
        {"4k3/8/8/6p1/p6P/6P1/8/4K3 w - -", PAWN_EG, "h4", 2 + 20 + 20},
        {"4k3/8/7p/1p6/P7/1P6/8/4K3 w - -", PAWN_MG, "a4", 2 + 10},
        {"4k3/8/7p/1p6/P7/1P6/8/4K3 w - -", PAWN_EG, "a4", 2 + 20 + 20},
        // Knight outpost d5 defended by c4 and e4: 10 twice; a pawn on c7 can chase it away.
        {"4k3/8/8/3N4/2P1P3/8/8/4K3 w - -", OUTPOST, "d5", 20},
        {"4k3/2p5/8/3N4/2P1P3/8/8/4K3 w - -", OUTPOST, "d5", 0},
        {"4k3/8/8/2p1p3/3n4/8/8/4K3 b - -", OUTPOST, "d4", 20},
        // King shelter g1 with f2 g2 h2: -37 scaled by the enemy's piece material / 3275.
        {"rnbqkbnr/8/8/8/8/8/5PPP/6K1 w - -", SHELTER, "g1", -37},
        {"3qk3/8/8/8/8/8/5PPP/6K1 w - -", SHELTER, "g1", -37 * 975 / 3275},
        {"3qk3/8/8/8/8/6P1/5P1P/6K1 w - -", SHELTER, "g1", -47 * 975 / 3275},
        {"3qk3/8/8/8/8/8/8/4K3 w - -", SHELTER, "e1", -30 * 975 / 3275},
        {"6k1/5ppp/8/8/8/8/8/3QK3 b - -", SHELTER, "g8", -37 * 975 / 3275},
        // Bishops shut in by two pawns.
        {"4k3/8/8/8/8/1P6/b1P5/4K3 w - -", TRAPPED, "a2", 160},
        {"4k1B1/5p2/6p1/8/8/8/8/4K3 w - -", TRAPPED, "g8", -160},
        {"4k1B1/5p2/8/6p1/8/8/8/4K3 w - -", TRAPPED, "g8", 0},
    };
    for (const term_case& c : cases) {
        if (!load(c.fen)) continue;
        EXPECT_EQ(term_value(c.term, square_of(c.square)), c.expected)
            << c.fen << " term " << c.term << " on " << c.square;
    }
}

struct scaling_case {
    const char* fen;
    int drawish;
    int bishop_divisor;
    int rook_halved;
};

TEST_F(Eval, DrawishAndBishopScaling) {
    const scaling_case cases[] = {
        {"8/8/8/4k3/8/8/3N4/4K3 w - -", 0, 0, 0},           // N against bare king
        {"8/4p3/8/4k3/8/8/3N4/4K3 w - -", 1, 0, 0},         // N-P
        {"8/4b3/8/4k3/8/8/3N4/4K3 b - -", 1, 0, 0},         // N-B
        {"8/8/8/4k3/8/8/2NN4/4K3 w - -", 1, 0, 0},          // NN-
        {"8/8/8/4k3/8/8/2BN4/4K3 w - -", 0, 0, 0},          // BN- wins
        {"8/4r3/8/4k3/8/8/2BN4/4K3 w - -", 1, 0, 0},        // BN-R
        {"8/3nn3/8/4k3/8/8/2B5/4K3 w - -", 1, 0, 0},        // B-NN
        {"8/3nn3/8/4k3/8/5P2/2B2P2/4K3 w - -", 1, 0, 0},    // BPP-NN
        {"8/3nn3/8/4k3/8/5P2/2B2P1P/4K3 w - -", 0, 0, 0},   // BPPP-NN
        {"8/4pp2/8/4k3/8/8/3N4/4K3 w - -", 1, 0, 0},        // N-PP
        {"8/8/8/4k3/8/8/2QR4/4K3 w - -", 0, 0, 0},          // QR-
        {"4k3/pp3p2/8/3b4/8/8/PPP5/2B1K3 w - -", 0, 16, 0}, // opposite bishops, 3 v 3
        {"4k3/pp3p2/8/2b5/8/8/PPP5/2B1K3 w - -", 0, 8, 0},  // same colour, 3 v 3
        {"4k3/pp6/8/2b5/8/8/PPP5/2B1K3 w - -", 0, 8, 0},    // same colour, 3 v 2
        {"4k3/p7/8/2b5/8/8/PPP5/2B1K3 w - -", 0, 0, 0},     // same colour, 3 v 1
        {"4k3/p7/8/3b4/8/8/PPP5/2B1K3 w - -", 0, 16, 0},    // opposite colours, 3 v 1
        {"4k3/p7/3n4/3b4/8/8/PPP5/2B1K3 w - -", 0, 0, 0},   // a knight beside the bishop
        {"4k3/8/8/3r4/8/8/4P3/R3K3 w - -", 0, 0, 0},        // RP-R
        {"4k3/8/8/3r4/8/8/4P3/R3KB2 w - -", 0, 0, 0},       // RBP-R
        {"4k3/8/2n5/3r4/8/8/4P3/R3KB2 w - -", 0, 0, 1},     // RBP-RN
        {"4k3/5p2/8/3r4/8/8/4P3/R3K3 w - -", 0, 0, 1},      // RP-RP
        {"4k3/5p2/2n5/3r4/8/8/4P3/R3KB2 b - -", 0, 0, 1},   // RBP-RNP
        {"4k3/5p2/2nn4/3r4/8/8/4P3/R3KB2 b - -", 0, 0, 0},  // RBP-RNNP
        {"4k3/5p2/8/3r4/8/8/8/R3KB2 w - -", 0, 0, 1},       // RB-RP
        {"4k3/5p2/8/3r4/8/8/8/R3K3 w - -", 0, 0, 0},        // R-RP
        {"4k3/5p2/8/3r4/8/8/8/R2QK3 w - -", 0, 0, 0},       // RQ-RP
    };
    for (const scaling_case& c : cases) {
        if (!load(c.fen)) continue;
        EXPECT_EQ(drawish_material(), c.drawish) << c.fen;
        EXPECT_EQ(bishop_ending_divisor(), c.bishop_divisor) << c.fen;
        EXPECT_EQ(rook_ending_halved(), c.rook_halved) << c.fen;
    }
}

// The score the endgame path has before its bishop-ending scaling, for the side to move.
int unscaled_endgame_score() {
    eval_white = piece_material[WHITE] + pawn_material[WHITE];
    eval_black = piece_material[BLACK] + pawn_material[BLACK];
    scan_pawn_files();
    eval_pieces_light();
    return side_to_move == WHITE ? eval_white - eval_black : eval_black - eval_white;
}

TEST_F(Eval, BishopEndingsAreScaledByPawns) {
    ASSERT_TRUE(load("4k3/pp3p2/8/3b4/8/8/PPP5/2B1K3 w - -"));
    int s = unscaled_endgame_score();
    EXPECT_EQ(full_eval(), 6 * s / 16);
    ASSERT_TRUE(load("4k3/pp3p2/8/2b5/8/8/PPP5/2B1K3 b - -"));
    s = unscaled_endgame_score();
    EXPECT_EQ(full_eval(), 6 * s / 8);
}

TEST_F(Eval, PawnlessSmallLeadIsZeroWithoutTablebases) {
    ASSERT_TRUE(load("4k3/8/8/8/8/8/8/2B1K3 w - -"));
    EXPECT_EQ(full_eval(), 0);
    egtb_enabled = 1;
    EXPECT_NE(full_eval(), 0);
    egtb_enabled = 0;
    egbb_loaded  = 1;
    EXPECT_NE(full_eval(), 0);
    egbb_loaded = 0;
    ASSERT_TRUE(load("4k3/8/8/8/8/8/8/R3K3 w - -")); // a rook is enough to win
    EXPECT_GT(full_eval(), 400);
}

TEST_F(Eval, FiftyMoveDamping) {
    ASSERT_TRUE(load("4k3/8/8/8/8/8/PPP5/R3K3 w - -"));
    int winning = full_eval();
    ASSERT_NE(winning % 30, 0);
    const int counters[] = {70, 71, 85, 99, 100};
    const int expected[] = {winning, winning, winning * 16 / 30, winning * 2 / 30, winning};
    for (int i = 0; i < 5; ++i) {
        fifty_counter = counters[i];
        EXPECT_EQ(full_eval(), expected[i]) << "fifty counter " << counters[i];
    }
}

TEST_F(Eval, CacheAnswersTheSecondCall) {
    ASSERT_TRUE(load("4k3/8/8/8/8/8/PPP5/R3K3 w - -"));
    int first = evaluate(-9999, 9999);
    EXPECT_EQ(evalcache_probe(), first);
    fifty_counter = 85; // not part of the key: the cached score comes back undamped
    EXPECT_EQ(evaluate(-9999, 9999), first);
    EXPECT_EQ(full_eval(), first * 16 / 30);
}

TEST_F(Eval, LazyExitReturnsTheBound) {
    ASSERT_TRUE(load("4k3/8/8/8/8/8/PPP5/R2QK3 w - -")); // White is 1775 up
    lazy_eval_on = 1;
    lazy_margin  = 50;
    EXPECT_EQ(evaluate(-100, 100), 100);
    EXPECT_EQ(evaluate(1900, 2100), 1900);
    EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS); // a lazy exit stores nothing
    side_to_move = BLACK;                         // same board seen by the side behind
    compute_hash_key();
    EXPECT_EQ(evaluate(-100, 100), -100);
    int full = evaluate(-2000, -1700); // inside the margin: a full evaluation
    EXPECT_EQ(evalcache_probe(), full);
    EXPECT_NE(full, -2000);
    EXPECT_NE(full, -1700);
}

TEST_F(Eval, LazyMarginFollowsFullEvaluations) {
    reset_lazy_margin();
    ASSERT_TRUE(load("4k3/8/8/8/8/8/PPP5/R3K3 w - -"));
    int material = 800 - 0;
    int score    = full_eval();
    int64_t diff = score - material;
    EXPECT_EQ(lazy_margin, static_cast<int>((diff < 0 ? -diff : diff) / 2) + 16);
    reset_lazy_margin();
    EXPECT_EQ(lazy_margin_sum, 0);
    EXPECT_EQ(lazy_margin_count, 1);
}

// The margin is the mean |score - material| of all full evaluations since the reset, over
// thousands of them along random walks (small and large sums, statistics set from outside).
TEST_F(Eval, LazyMarginIsTheMeanOverManyEvaluations) {
    std::mt19937 rng(27);
    int compared               = 0;
    const char* const starts[] = {"r1bq1rk1/pp2ppbp/2np1np1/8/3NP3/2N1BP2/PPPQ2PP/R3KB1R w KQ -",
                                  "8/5pk1/6p1/3P4/2p1P1P1/2P2K2/8/8 w - -"};
    for (int round = 0; round < 3; ++round) {
        reset_lazy_margin();
        if (round == 2) {
            lazy_margin_sum   = 123456789;
            lazy_margin_count = 1000;
        }
        for (const char* fen : starts) {
            ASSERT_TRUE(load(fen));
            for (int i = 0; i < 2000; ++i) {
                move_record list[MAX_MOVES];
                int count = generate_moves(list);
                if (count == 0 || !make_move(list[rng() % count])) continue;
                if (fifty_counter > 60) {
                    ASSERT_TRUE(load(fen));
                }
                int64_t sum = lazy_margin_sum, n = lazy_margin_count;
                evaluate(-9999, 9999);
                if (lazy_margin_count == n) continue; // from the cache or an early return
                int64_t added = lazy_margin_sum - sum;
                EXPECT_GE(added, 0);
                EXPECT_EQ(lazy_margin, static_cast<int>(lazy_margin_sum / lazy_margin_count) + 16);
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 3000);
    reset_lazy_margin();
}

// Every material of up to three men a side against the list of drawish configurations.
TEST_F(Eval, DrawishMaterialIsExactlyTheListed) {
    const std::vector<std::string> listed = {
        "N-P",  "B-P",  "P-N",   "P-B",   "B-N",   "N-B",   "-NN",    "NN-",    "PP-N",   "PP-B",
        "BB-R", "BN-R", "NN-R",  "NN-B",  "NN-N",  "N-PP",  "B-PP",   "R-BB",   "R-BN",   "R-NN",
        "B-NN", "N-NN", "NP-NN", "BP-NN", "NN-NP", "NN-BP", "NPP-NN", "BPP-NN", "NN-NPP", "NN-BPP"};
    // Men of one side as letters, queens first and pawns last.
    std::vector<std::string> sides = {""};
    const std::string kinds        = "QRBNP";
    for (size_t i = 0; i < sides.size(); ++i)
        if (sides[i].size() < 3)
            for (size_t k = sides[i].empty() ? 0 : kinds.find(sides[i].back()); k < 5; ++k)
                sides.push_back(sides[i] + kinds[k]);
    ASSERT_EQ(sides.size(), 56u);
    // White's men on a3, b3, d3 and Black's on a6, b6, d6, kings on h1 and h8: no checks.
    auto row = [](const std::string& men, bool white) {
        const int files[3] = {0, 1, 3};
        char squares[8]    = {0};
        for (size_t i = 0; i < men.size(); ++i)
            squares[files[i]] = white ? men[i] : static_cast<char>(men[i] - 'A' + 'a');
        std::string r;
        int empty = 0;
        for (char c : squares) {
            if (!c) {
                ++empty;
                continue;
            }
            if (empty) r += static_cast<char>('0' + empty);
            r += c;
            empty = 0;
        }
        if (empty) r += static_cast<char>('0' + empty);
        return r;
    };
    int drawish    = 0;
    const int mode = protocol_mode;
    protocol_mode  = PROTOCOL_UCI; // loading keeps the hash tables
    for (const std::string& w : sides)
        for (const std::string& b : sides) {
            std::string fen = "7k/8/" + row(b, false) + "/8/8/" + row(w, true) + "/8/7K w - -";
            ASSERT_EQ(load_fen(fen.c_str()), 1) << fen;
            bool expected = std::find(listed.begin(), listed.end(), w + "-" + b) != listed.end();
            EXPECT_EQ(drawish_material(), expected ? 1 : 0) << w << "-" << b;
            drawish += expected;
        }
    protocol_mode = mode;
    EXPECT_EQ(drawish, 30);
}

TEST_F(Eval, FewAttackUnitsUseTheCurveAtTwiceTheUnits) {
    ASSERT_TRUE(load("6k1/5ppp/8/8/8/8/5PPP/6K1 w - -"));
    for (int units = 0; units < 7; ++units) {
        king_attack_counted[WHITE] = 1;
        king_attack_counted[BLACK] = 0;
        king_attack_units[WHITE]   = units; // king on g1 adds no zone units
        king_attack_units[BLACK]   = 0;
        eval_white = eval_black = 0;
        eval_king_safety();
        const int curve[] = {0, 1, 3, 7, 12, 18, 26};
        EXPECT_EQ(eval_black, curve[units]) << units;
        EXPECT_EQ(eval_white, 0);
    }
}

TEST_F(Eval, KnightMobilityIgnoresSideToMove) {
    const char* fens[] = {"4k3/8/2p3p1/8/3N4/8/8/4K3 w - -", "4k3/8/2p3p1/8/3N4/8/8/4K3 b - -"};
    for (const char* fen : fens) {
        if (!load(fen)) continue;
        EXPECT_EQ(knight_mobility(square_of("d4")), 6) << fen; // b5 and f5 are guarded
    }
}

TEST_F(Eval, ColourMirrorScoresTheSame) {
    const char* fens[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
        "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -",
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
        "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq -",
        "rnbqkb1r/pppp1ppp/5n2/4p3/4P3/3B4/PPPP1PPP/RNBQK1NR b KQkq -",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -",
        "r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 b - -",
        "2kr3r/ppp2ppp/2n5/2b1p3/4P1q1/2NP1N2/PPP2PPP/R2Q1RK1 w - -",
        "r1b2rk1/pp3ppp/2n5/3qN2Q/3P4/2PB4/P4PPP/R3R1K1 w - -",
        "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - -",
        "r1bq1r2/pppp1pkp/2n2np1/2b1p3/2B1P3/2NP1Q1P/PPP2PP1/R1B2RK1 w - -",
        "r2qr1k1/pb3pbp/1pn3p1/2p5/4N3/2PB1N2/PP3PPP/R2QR1K1 w - -",
        "2kr1b1r/pppq1ppp/2n1bn2/4p3/4P3/2NPBN2/PPPQ1PPP/2KR1B1R w - -",
        "6k1/5ppp/8/8/8/5nPq/5P1P/4R1K1 w - -",
        "r1b3k1/ppp2pp1/2n4p/3q4/3P4/2PB1N2/P1Q2PPP/R4RK1 b - -",
        "rn1qkbnr/ppp1pppp/8/8/8/1P6/b1PPPPPP/RNBQKBNR w KQkq -",
        "r4rk1/pp3ppp/2p5/3N4/2P1P3/8/PP3PPP/R4RK1 w - -",
        "r1b1k2r/ppp2ppp/2n5/8/8/8/PPP2PPP/R1B1KB1R w KQkq -",
        "2r1r1k1/pp3ppp/8/8/8/8/PPQ2PPP/6K1 w - -",
        "6k1/1R3ppp/8/8/8/8/r4PPP/6K1 w - -",
        "6k1/5ppp/8/P7/8/8/5PPP/R5K1 b - -",
        "8/5pk1/6p1/8/3R4/r5P1/5PK1/8 w - -",
        "8/8/3k4/8/2n1P3/8/3K4/3R1r2 w - -",
        "8/6k1/8/8/2Q5/8/1q3PK1/8 w - -",
        "8/pp3k2/2p1b3/8/3N4/1P3P2/P5K1/8 w - -",
        "4k3/pp3p2/8/3b4/8/8/PPP5/2B1K3 w - -",
        "4k3/pp3p2/8/2b5/8/8/PPP5/2B1K3 b - -",
        "8/5k2/3p4/1p1Pp2p/pP2Pp1P/P4P1K/8/8 w - -",
        "8/8/8/P6k/8/8/8/4K3 w - -",
        "8/8/1k6/8/2P5/8/5K2/8 b - -",
        "8/8/8/4k3/8/8/8/R3K3 w - -",
        "8/8/8/4k3/8/8/8/2B1K3 b - -",
        "8/8/8/4k3/8/p7/8/1NN1K3 w - -",
        "4k3/8/8/6p1/p6P/6P1/8/4K3 w - -",
        "4k3/8/7p/1p6/P7/1P6/8/4K3 b - -",
        "4k3/5p2/2n5/3r4/8/8/4P3/R3KB2 b - -",
    };
    for (const char* fen : fens) {
        std::string mirrored = mirror_fen(fen);
        if (!load(fen)) continue;
        int score = full_eval();
        if (!load(mirrored)) continue;
        EXPECT_EQ(full_eval(), score) << fen << "  /  " << mirrored;
    }
}

// Random games from a few openings: every position on the way scores as its mirror image.
TEST_F(Eval, ColourMirrorAlongRandomGames) {
    const char* starts[] = {
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
        "r1bq1rk1/ppp2ppp/2np1n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQ1RK1 w - -",
        "8/pp3k2/2p1b3/8/3N4/1P3P2/P5K1/8 w - -",
        "4k3/pp3p2/8/3b4/8/8/PPP5/2B1K3 w - -",
    };
    uint32_t seed = 12345;
    for (const char* start : starts) {
        std::string fen = start;
        for (int ply = 0; ply < 40; ++ply) {
            if (!load(fen)) break;
            int score = full_eval();
            if (!load(mirror_fen(fen))) break;
            EXPECT_EQ(full_eval(), score) << fen;
            if (!load(fen)) break;
            move_record moves[MAX_MOVES];
            int count = generate_moves(moves), made = 0;
            for (int tries = 0; tries < count && !made; ++tries) {
                seed = seed * 1103515245u + 12345u;
                made = make_move(moves[(seed >> 8) % static_cast<uint32_t>(count)]);
            }
            if (!made) break;
            char text[FEN_TEXT_SIZE];
            write_fen(text);
            fen = text;
        }
    }
}

} // namespace
