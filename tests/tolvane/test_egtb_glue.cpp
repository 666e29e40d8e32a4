// Tablebase glue tests: start/restart/stop from the settings, availability lines, probe
// arguments, scores against the solver's test tables, and the search's probe rules.
#include <dirent.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "engine_state.h"
#include "gtb.h"
#include "position_text.h"
#include "ref_index.h"
#include "settings.h"
#include "solver.h"
#include "table_files.h"
#include "tablebases.h"
#include "test_tables.h"
#include "tolvane_test_support.h"

namespace {

const std::vector<std::string> three_men = {"kqk", "krk", "kbk", "knk", "kpk"};

bytes file_bytes(const std::string& path) {
    bytes data;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return data;
    for (int c; (c = std::fgetc(f)) != EOF;) data.push_back((uint8_t)c);
    std::fclose(f);
    return data;
}

// Test directories (relative to the working directory), written once per process; "three"
// may come ready from the process tests' fixture.
struct directories {
    directories() {
        if (file_bytes(table_path("three", "kpk", 4)).empty()) write_tables("three", three_men, 4);
        make_directory("empty");
        make_directory("kqk_only");
        write_file(table_path("kqk_only", "kqk", 4), file_bytes(table_path("three", "kqk", 4)));
        make_directory("four");
        for (const std::string& e : ref_endgames())
            if (e.size() == 4) write_draw_table("four", e);
        make_directory("some");
        write_draw_table("some", "kqqk");
        write_draw_table("some", "kqqqk");
    }
};
void make_directories() {
    static directories made;
}

// Everything printed to standard output while f runs.
std::string captured(const std::function<void()>& f) {
    std::fflush(stdout);
    FILE* tmp       = std::tmpfile();
    const int saved = dup(1);
    dup2(fileno(tmp), 1);
    f();
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::rewind(tmp);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, tmp)) > 0) text.append(buffer, n);
    std::fclose(tmp);
    return text;
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Output lines other than the prober's report.
std::vector<std::string> glue_lines(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines_of(text))
        if (l.compare(0, 15, "info string GTB") != 0) out.push_back(l);
    return out;
}

int open_descriptors() {
    int n  = 0;
    DIR* d = opendir("/proc/self/fd");
    if (!d) return -1;
    while (readdir(d)) n++;
    closedir(d);
    return n;
}

// The report line of the first directory of a path list.
std::string main_path_line(const std::string& paths) {
    return "info string GTB main path: " + paths.substr(0, paths.find(';')) + "\n";
}

void set_tablebase_settings(const char* path, int cache_mb, int use) {
    snprintf(engine_settings.egtb_path, sizeof engine_settings.egtb_path, "%s", path);
    engine_settings.egtb_cache_size = cache_mb;
    engine_settings.use_egtb        = use;
}

uint64_t cache_bytes_in_use() {
    gtb_stats s;
    gtb_stats_read(&s);
    return s.dtm_cache_bytes + s.wdl_cache_bytes;
}

class Glue : public ::testing::Test {
  protected:
    void SetUp() override {
        prepare_engine();
        make_directories();
    }
    void TearDown() override {
        egtb_shutdown();
        search_ply = 0;
    }
};

TEST(GlueScores, CacheBytesWithoutOverflow) {
    struct {
        int mb;
        uint64_t bytes;
    } const cases[] = {
        {0, 0},
        {-5, 0},
        {INT_MIN, 0},
        {16, 16777216},
        {64, 67108864},
        {2048, 2147483648ull},
        {4096, 4294967296ull},
        {INT_MAX, (uint64_t)INT_MAX << 20},
    };
    for (const auto& c : cases) EXPECT_EQ(egtb_cache_bytes(c.mb), c.bytes) << c.mb;
}

TEST(GlueScores, ConversionBySideToMove) {
    struct {
        unsigned info, plies;
        int white_to_move, answered, score;
    } const cases[] = {
        {GTB_DRAW, 0, 1, 1, 0},
        {GTB_DRAW, 0, 0, 1, 0},
        {GTB_WHITE_MATES, 19, 1, 1, 9980},
        {GTB_WHITE_MATES, 18, 0, 1, -9981},
        {GTB_BLACK_MATES, 6, 1, 1, -9993}, // White to move, Black mates in 6 plies
        {GTB_BLACK_MATES, 6, 0, 1, 9993},
        {GTB_WHITE_MATES, 0, 0, 1, -9999},   // mated on the board
        {GTB_WHITE_MATES, 2999, 1, 1, 7000}, // a win/draw/loss win
        {GTB_BLACK_MATES, 2999, 1, 1, -7000},
        {GTB_ILLEGAL, 0, 1, 0, 12345},
        {7, 0, 1, 0, 12345},
    };
    for (const auto& c : cases) {
        int score = 12345;
        EXPECT_EQ(egtb_score_of(c.info, c.plies, c.white_to_move, &score), c.answered)
            << c.info << " " << c.plies;
        EXPECT_EQ(score, c.score) << c.info << " " << c.plies << " " << c.white_to_move;
    }
}

TEST(GlueArgs, SquaresPiecesSideEnPassantCastling) {
    prepare_engine();
    struct {
        const char* fen;
        unsigned stm, ep, castling;
        std::vector<uint32_t> white_squares;
        std::vector<int> white_pieces;
        std::vector<uint32_t> black_squares;
        std::vector<int> black_pieces;
    } const cases[] = {
        // White's men in board order e2, e1, h1; Black's king on e8.
        {"4k3/8/8/8/8/8/4P3/4K2R w K - 0 1", 0, 64, 8, {12, 4, 7}, {1, 6, 4}, {60}, {6}},
        {"r3k3/8/8/8/8/8/8/R3K3 b Qq - 0 1", 1, 64, 4 | 1, {0, 4}, {4, 6}, {56, 60}, {4, 6}},
        {"4k2r/8/8/8/8/8/8/4K3 w k - 0 1", 0, 64, 2, {4}, {6}, {60, 63}, {6, 4}},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
         0,
         64,
         15,
         {0, 4, 7},
         {4, 6, 4},
         {56, 60, 63},
         {4, 6, 4}},
        // En passant d6 (a1 = 0: 43) and e3 (20); knight, bishop and queen codes.
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", 0, 43, 0, {36, 4}, {1, 6}, {60, 35}, {6, 1}},
        {"4k3/8/8/8/3pP3/8/8/NBQ1K3 b - e3 0 1",
         1,
         20,
         0,
         {28, 0, 1, 2, 4},
         {1, 2, 3, 5, 6},
         {60, 27},
         {6, 1}},
    };
    for (const auto& c : cases) {
        must_load(c.fen);
        egtb_probe_args a;
        ASSERT_EQ(egtb_fill_args(&a), 1) << c.fen;
        EXPECT_EQ(a.stm, c.stm) << c.fen;
        EXPECT_EQ(a.ep, c.ep) << c.fen;
        EXPECT_EQ(a.castling, c.castling) << c.fen;
        std::vector<uint32_t> ws, bs;
        std::vector<int> wp, bp;
        for (int i = 0; a.white_squares[i] != 64; i++) ws.push_back(a.white_squares[i]);
        for (int i = 0; a.black_squares[i] != 64; i++) bs.push_back(a.black_squares[i]);
        for (int i = 0; a.white_pieces[i] != 0; i++) wp.push_back(a.white_pieces[i]);
        for (int i = 0; a.black_pieces[i] != 0; i++) bp.push_back(a.black_pieces[i]);
        EXPECT_EQ(ws, c.white_squares) << c.fen;
        EXPECT_EQ(wp, c.white_pieces) << c.fen;
        EXPECT_EQ(bs, c.black_squares) << c.fen;
        EXPECT_EQ(bp, c.black_pieces) << c.fen;
    }
}

// The availability lines and limits for directory lists.
TEST_F(Glue, AvailabilityLinesAndLimits) {
    struct {
        const char* path;
        std::vector<std::string> lines;
        int men, enabled;
    } const cases[] = {
        {"empty",
         {"No 3-pc TBs available", "No 4-pc TBs available", "No 5-pc TBs available"},
         2,
         0},
        {"no_such_directory",
         {"No 3-pc TBs available", "No 4-pc TBs available", "No 5-pc TBs available"},
         2,
         0},
        {"kqk_only",
         {"Some 3-pc TBs available", "No 4-pc TBs available", "No 5-pc TBs available"},
         2,
         0},
        {"three",
         {"Some 3-pc TBs available", "3-pc TBs complete", "No 4-pc TBs available",
          "No 5-pc TBs available"},
         3,
         1},
        {"three;four",
         {"Some 3-pc TBs available", "3-pc TBs complete", "Some 4-pc TBs available",
          "4-pc TBs complete", "No 5-pc TBs available"},
         4,
         1},
        {"three;some",
         {"Some 3-pc TBs available", "3-pc TBs complete", "Some 4-pc TBs available",
          "Some 5-pc TBs available"},
         3,
         1},
        {"empty;;kqk_only;three;",
         {"Some 3-pc TBs available", "3-pc TBs complete", "No 4-pc TBs available",
          "No 5-pc TBs available"},
         3,
         1},
    };
    for (const auto& c : cases) {
        set_tablebase_settings(c.path, 16, 1);
        const std::string out = captured(egtb_init);
        EXPECT_EQ(glue_lines(out), c.lines) << c.path;
        EXPECT_EQ(egtb_men, c.men) << c.path;
        EXPECT_EQ(egtb_enabled, c.enabled) << c.path;
        EXPECT_EQ(gtb_is_started(), 1) << c.path;
        EXPECT_EQ(lines_of(out).at(0).compare(0, 29, "info string GTB probe version"), 0) << out;
        EXPECT_NE(out.find(main_path_line(c.path)), std::string::npos) << out;
        egtb_close();
        EXPECT_EQ(egtb_enabled, 0);
    }
}

// A path with format directives appears as it is.
TEST_F(Glue, ReportIsNoFormat) {
    set_tablebase_settings("%s%n%d%x", 16, 1);
    const std::string out = captured(egtb_init);
    EXPECT_NE(out.find("info string GTB main path: %s%n%d%x\n"), std::string::npos) << out;
}

// Start, restart and stop as the settings change: chosen by whether the prober runs, with
// the limits derived again after every restart.
TEST_F(Glue, SettingsSequence) {
    struct step {
        const char* path;
        int cache_mb, use;
        bool report; // a report and availability lines are printed
        int started, men, enabled;
    };
    const step steps[] = {
        {"three", 16, 1, true, 1, 3, 1},      // start
        {"kqk_only", 16, 1, true, 1, 2, 0},   // restart: the 3-man set is incomplete now
        {"three;four", 32, 1, true, 1, 4, 1}, // restart with a larger cache
        {"three", 32, 1, true, 1, 3, 1},      {"three", 32, 0, false, 0, 3, 0}, // stop
        {"three", 32, 0, false, 0, 3, 0}, // nothing runs: nothing to do
        {"three", 24, 1, true, 1, 3, 1},  // start again
    };
    for (const step& s : steps) {
        set_tablebase_settings(s.path, s.cache_mb, s.use);
        const std::string out = captured(egtb_apply_settings);
        const auto lines      = lines_of(out);
        if (s.report) {
            ASSERT_FALSE(lines.empty()) << s.path;
            EXPECT_EQ(lines[0].compare(0, 29, "info string GTB probe version"), 0) << out;
            EXPECT_NE(out.find(main_path_line(s.path)), std::string::npos) << out;
            EXPECT_EQ(cache_bytes_in_use(), egtb_cache_bytes(s.cache_mb)) << s.path;
            EXPECT_NE(egtb_path_list, nullptr);
        } else {
            EXPECT_EQ(out, "");
            EXPECT_EQ(gtb_cache_enabled(), 0);
            EXPECT_EQ(egtb_path_list, nullptr);
        }
        EXPECT_EQ(gtb_is_started(), s.started) << s.path;
        EXPECT_EQ(egtb_men, s.men) << s.path;
        EXPECT_EQ(egtb_enabled, s.enabled) << s.path;
    }
}

// The same cache setting gives the same cache over restarts; starts on a running prober,
// restarts and path changes keep descriptors flat.
TEST_F(Glue, RepeatedStartsAndRestarts) {
    set_tablebase_settings("three", 16, 1);
    captured(egtb_init);
    int score;
    must_load("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
    ASSERT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 1);
    const int descriptors  = open_descriptors();
    const uint64_t offsets = gtb_offsets_memory();
    const char* paths[]    = {"three", "three;four", "kqk_only", "three"};
    for (int round = 0; round < 12; round++) {
        set_tablebase_settings(paths[round % 4], 16, 1);
        captured(round % 3 == 0 ? egtb_init : egtb_restart);
        EXPECT_EQ(cache_bytes_in_use(), 16u << 20);
        EXPECT_EQ(gtb_is_started(), 1);
        if (egtb_enabled) {
            must_load("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
            EXPECT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 1);
            EXPECT_EQ(score, 9999 - 19);
        }
    }
    set_tablebase_settings("three", 16, 1);
    captured(egtb_restart);
    must_load("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
    EXPECT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 1);
    EXPECT_EQ(open_descriptors(), descriptors);
    EXPECT_EQ(gtb_offsets_memory(), offsets);
    EXPECT_GT(offsets, 0u);
}

// Probes after stop, before any start, and with castling rights give no answer.
TEST_F(Glue, NoAnswer) {
    int score = 4321;
    must_load("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
    for (int kind = 0; kind < 4; kind++) EXPECT_EQ(egtb_probe(&score, kind), 0);
    set_tablebase_settings("three", 16, 1);
    captured(egtb_init);
    EXPECT_EQ(egtb_probe(&score, 4), 0);
    EXPECT_EQ(egtb_probe(&score, -1), 0);
    must_load("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 0);
    must_load("4k3/8/8/8/8/8/8/4K2R w - - 0 1");
    EXPECT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 1);
    const int answered = score;
    must_load("8/8/8/5k2/8/8/1Q6/K7 w - - 0 1");
    captured(egtb_close);
    EXPECT_EQ(egtb_probe(&score, EGTB_DTM_HARD), 0);
    EXPECT_EQ(score, answered);
}

// FEN with the colours exchanged: ranks mirrored, letters' case swapped, other side to move.
std::string colours_swapped(const std::string& fen) {
    const size_t space = fen.find(' ');
    std::vector<std::string> ranks;
    std::string rank;
    for (char c : fen.substr(0, space)) {
        if (c == '/') {
            ranks.push_back(rank);
            rank.clear();
        } else {
            rank += (char)(std::isupper((unsigned char)c) ? std::tolower((unsigned char)c)
                                                          : std::toupper((unsigned char)c));
        }
    }
    ranks.push_back(rank);
    std::string out;
    for (size_t i = ranks.size(); i-- > 0;) out += ranks[i] + (i ? "/" : "");
    return out + (fen[space + 1] == 'w' ? " b" : " w") + fen.substr(space + 2);
}

// Scores through the board against the solver, for every stride-th placement of the solved
// endgames, both sides to move and both colourings; soft probes right after the hard ones.
TEST_F(Glue, ScoresMatchSolver) {
    set_tablebase_settings("three", 16, 1);
    captured(egtb_init);
    ASSERT_EQ(egtb_enabled, 1);
    for (const std::string& e : three_men) {
        const solved_table& t = solve(e.substr(1, 1));
        const uint32_t keys   = 1u << 18;
        int checked           = 0;
        for (uint32_t key = 0; key < keys; key += 97) {
            ref_position p{{(int)(key & 63), (int)(key >> 12)}, {(int)(key >> 6 & 63)}};
            for (int side = 0; side < 2; side++) {
                const int info = t.info[side][key];
                if (info == SOLVED_ILLEGAL) continue;
                const std::string fen = position_fen(e, p, side);
                ASSERT_FALSE(fen.empty());
                const bool white_to_move = side == 0;
                const int plies          = t.plies[side][key];
                const int dtm = info == 0 ? 0 : (white_to_move ? 9999 - plies : plies - 9999);
                const int wdl = info == 0 ? 0 : (white_to_move ? 7000 : -7000);
                for (const std::string& f : {fen, colours_swapped(fen)}) {
                    ASSERT_EQ(load_fen(f.c_str()), 1) << f;
                    const int expected[4] = {dtm, dtm, wdl, wdl};
                    for (int kind = 0; kind < 4; kind++) {
                        int score = 12345;
                        ASSERT_EQ(egtb_probe(&score, kind), 1) << f << " kind " << kind;
                        ASSERT_EQ(score, expected[kind]) << f << " kind " << kind;
                    }
                }
                checked++;
            }
        }
        EXPECT_GT(checked, 1000) << e;
    }
}

// The search's rule: which probe answers by ply, window and node kind, and the distance
// from the root added to the score.
TEST_F(Glue, SearchAndQuiescenceRules) {
    set_tablebase_settings("three", 16, 1);
    captured(egtb_init);
    const std::string won  = "8/8/8/5k2/8/8/1Q6/K7 w - - 0 1"; // White mates in 19 plies
    const std::string lost = "8/8/8/5k2/8/8/1Q6/K7 b - - 0 1";
    int lost_score;
    must_load(lost);
    ASSERT_EQ(egtb_probe(&lost_score, EGTB_DTM_HARD), 1);
    ASSERT_LT(lost_score, -9900);
    struct node {
        const char* fen;
        bool clear_first; // empty the caches before the probe
        int ply, alpha, beta, depth, pv, answered, score;
    };
    const int w = 9999 - 19, l = lost_score;
    const node nodes[] = {
        // Not important, not near mate: win/draw/loss soft, answered only from the cache.
        {won.c_str(), true, 2, -100, -99, 4, 0, 0, 0},
        // Ply 1: distance-to-mate hard, whatever the node.
        {won.c_str(), true, 1, -100, -99, 4, 0, 1, w - 1},
        // The block is cached now: the soft probes answer.
        {won.c_str(), false, 2, -100, -99, 4, 0, 1, 7000 - 2},
        {won.c_str(), false, 3, 9800, 9801, 4, 0, 1, w - 3},
        // Important (deep or PV), not near mate: win/draw/loss hard.
        {won.c_str(), true, 2, -100, -99, 8, 0, 1, 7000 - 2},
        {won.c_str(), true, 4, -100, 100, 2, 1, 1, 7000 - 4},
        // Important and near mate: distance-to-mate hard.
        {won.c_str(), true, 2, -9800, -9799, 8, 0, 1, w - 2},
        {lost.c_str(), true, 5, -9999, 9999, 2, 1, 1, l + 5},
        // Not important, near mate: distance-to-mate soft.
        {lost.c_str(), true, 2, -9900, -9899, 4, 0, 0, 0},
        {lost.c_str(), false, 1, -9900, -9899, 4, 0, 1, l + 1},
        {lost.c_str(), false, 2, -9900, -9899, 4, 0, 1, l + 2},
    };
    for (const node& n : nodes) {
        must_load(n.fen);
        if (n.clear_first) gtb_cache_clear();
        search_ply = n.ply;
        int score  = 12345;
        EXPECT_EQ(egtb_search_probe(n.alpha, n.beta, n.depth, n.pv, &score), n.answered)
            << n.fen << " ply " << n.ply << " alpha " << n.alpha << " depth " << n.depth;
        if (n.answered) {
            EXPECT_EQ(score, n.score) << n.fen << " ply " << n.ply;
        }
        search_ply = 0;
    }

    // Quiescence: distance-to-mate soft when alpha is below a mate at this ply, else
    // win/draw/loss soft while beta is below one, else distance-to-mate soft.
    struct qnode {
        bool clear_first;
        int ply, alpha, beta, men_limit, answered, score;
    };
    const qnode qnodes[] = {
        {true, 3, -100, 100, 3, 0, 0},  // nothing cached
        {false, 1, -100, 100, 3, 0, 0}, // still nothing: only soft probes
        {true, 3, -9996, 100, 3, 0, 0},
        {true, 3, -100, 9997, 3, 0, 0},
    };
    for (const qnode& q : qnodes) {
        must_load(won);
        if (q.clear_first) gtb_cache_clear();
        search_ply = q.ply;
        int score  = 12345;
        EXPECT_EQ(egtb_quiescence_probe(q.alpha, q.beta, &score), q.answered) << q.ply;
        search_ply = 0;
    }
    const struct {
        int alpha, beta, score;
    } cached[] = {
        {-100, 100, 7000 - 3}, // win/draw/loss
        {-9996, 100, w - 3},   // alpha below ply - 9998: distance to mate
        {-100, 9997, w - 3},   // beta at 9999 - ply: distance to mate
        {-100, 9995, 7000 - 3},
    };
    for (const auto& c : cached) {
        must_load(won);
        gtb_cache_clear();
        int s;
        ASSERT_EQ(egtb_probe(&s, EGTB_DTM_HARD), 1);
        search_ply = 3;
        int score  = 12345;
        EXPECT_EQ(egtb_quiescence_probe(c.alpha, c.beta, &score), 1) << c.alpha << " " << c.beta;
        EXPECT_EQ(score, c.score) << c.alpha << " " << c.beta;
        // Not with more men than the limit, nor while the tablebases are off.
        egtb_men = 2;
        EXPECT_EQ(egtb_quiescence_probe(c.alpha, c.beta, &score), 0);
        egtb_men     = 3;
        egtb_enabled = 0;
        EXPECT_EQ(egtb_quiescence_probe(c.alpha, c.beta, &score), 0);
        egtb_enabled = 1;
        search_ply   = 0;
    }
}

} // namespace
