// Search thread: endgame-table work of the root search, extra result lines, limited strength
// and the start/stop hand-over.
#include <gtest/gtest.h>

#include <thread>

#include "chess_position.h"
#include "search_thread.h"
#include "tables.h"

namespace {

struct Fixture {
    Tables tables;
    ChessPosition position{tables};
    SearchThread search{position, tables};

    void set(const char* fen, int depth, int clock_ms) {
        position.fen(fen);
        search.init();
        search.reset();
        search.set_depth(depth);
        TimeManager& tm = search.time_manager();
        tm.set_white_to_move(position.stm() == 1);
        if (clock_ms > 0) {
            tm.set_wtime(uint64_t(clock_ms));
            tm.set_btime(uint64_t(clock_ms));
            tm.set_movestogo(1);
        }
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

} // namespace

TEST(SearchThread, EndgameTablesFollowTheRootMaterial) {
    Fixture& f            = fixture();
    TranspositionTable& t = f.tables.transposition_table;
    // The loop builds while the clock holds more than the table's reserve (2000 ms for KBNK,
    // 4000 for KQKR), so these clocks give it about 200 ms.
    // (FEN, clock ms, KBNK started, KQKR started, threshold buckets after, steps taken)
    struct Case {
        const char* fen;
        int clock;
        bool kbnk_started, kqkr_started;
        uint64_t threshold;
        bool steps;
    } cases[] = {
        {"8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1", 2200, true, false, 93750, true},
        {"8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1", 1900, true, false, 93750, false},
        {"8/8/4k3/3r4/8/2Q5/8/4K3 b - - 0 1", 4200, false, true, 93750, true},
        {"8/8/4k3/8/8/2Q5/8/4K3 w - - 0 1", 3900, false, true, 93750, false},
        {"8/8/4k3/8/2B5/2N5/P7/4K3 w - - 0 1", 600000, false, false, 0, false},
    };
    for (Case const& c : cases) {
        f.set(c.fen, 1, c.clock);
        Egt4Pieces& table = c.kbnk_started ? f.search.kbnk() : f.search.kqkr();
        int before        = table.step();
        f.search.iterative_search();
        if (c.threshold != 0) {
            EXPECT_EQ(table.step() != before, c.steps) << c.fen;
        }
        EXPECT_EQ(f.search.kbnk().step() >= 0, c.kbnk_started) << c.fen;
        EXPECT_EQ(f.search.kqkr().step() >= 0, c.kqkr_started) << c.fen;
        EXPECT_EQ(t.threshold_buckets(), c.threshold) << c.fen;
        EXPECT_NE(f.search.search_best_move().word(), 0u) << c.fen;
    }
}

TEST(SearchThread, BuildLoopLeavesOnAStopRequest) {
    Fixture& f = fixture();
    f.set("8/8/4k3/8/2B5/2N5/P7/4K3 w - - 0 1", 1, 600000);
    f.search.iterative_search(); // released
    f.set("8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1", 1, 600000);
    f.search.time_manager().start();
    f.search.set_action(stop_search);
    f.search.root_search(1, -Analysis::infinity, Analysis::infinity);
    EXPECT_EQ(f.search.kbnk().step(), -1); // lent, but no step was taken
    EXPECT_TRUE(f.search.kbnk().has_memory());
    f.search.set_action(no_action);
    f.search.release_endgame_tables();
    EXPECT_FALSE(f.search.kbnk().has_memory());
    EXPECT_EQ(f.tables.transposition_table.threshold_buckets(), 0u);
}

// With time enough one root search builds the whole table and leaves the loop only once the
// table is finished (the step after the one whose create() first reports 1).
TEST(SearchThreadSlow, OneRootSearchFinishesTheTable) {
    Fixture& f = fixture();
    f.set("8/8/4k3/8/2B5/2N5/8/4K3 w - - 0 1", 1, 600000);
    f.search.time_manager().start();
    f.search.root_search(1, -Analysis::infinity, Analysis::infinity);
    EXPECT_TRUE(f.search.kbnk().ready());
    EXPECT_EQ(f.search.kbnk().step(), Egt4Pieces::last_step + 1);
    // The finished table is kept, and the next root search in its material leaves it alone.
    f.search.root_search(1, -Analysis::infinity, Analysis::infinity);
    EXPECT_EQ(f.search.kbnk().step(), Egt4Pieces::last_step + 1);
    EXPECT_EQ(f.tables.transposition_table.threshold_buckets(), 93750u);
    f.search.release_endgame_tables();
}

TEST(SearchThread, ExtraLinesAreDistinctRootMoves) {
    Fixture& f = fixture();
    // (FEN, lines asked, lines published)
    struct Case {
        const char* fen;
        unsigned asked;
        int published;
    } cases[] = {
        {"k7/p7/8/8/8/8/1R6/K7 b - - 0 1", 3, 2},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 5},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 1, 1},
    };
    for (Case const& c : cases) {
        f.search.set_multipv(c.asked);
        f.set(c.fen, 3, 0);
        f.search.iterative_search();
        MultiPV lines = f.search.mpv();
        ASSERT_EQ(lines.size(), c.published) << c.fen;
        // The first line read alone is the first line of the same store.
        EXPECT_TRUE(f.search.pv() == lines[0]) << c.fen;
        EXPECT_EQ(f.search.pv()[0], f.search.search_best_move()) << c.fen;
        for (int i = 0; i < lines.size(); ++i)
            for (int j = i + 1; j < lines.size(); ++j) EXPECT_NE(lines[i][0], lines[j][0]);
    }
    f.search.set_multipv(1);
}

// The limits as "go" sets them: the clock side follows the position, values below the range
// are held to it, and one "go" with searchmoves clears the transposition table once: neither
// the next set-up nor the next "go" clears it again.
TEST(SearchThread, LimitSetters) {
    Fixture& f = fixture();
    f.set("4k3/8/8/8/8/8/8/4K2R b K - 0 1", 5, 0);
    TimeManager& tm = f.search.time_manager();
    f.search.set_movestogo(0);
    EXPECT_EQ(tm.movestogo(), 30);
    EXPECT_FALSE(tm.white_to_move());
    f.search.set_wtime(-5);
    f.search.set_btime(3000);
    f.search.set_movetime(0);
    EXPECT_EQ(tm.wtime(), 0u);
    EXPECT_EQ(tm.btime(), 3000u);
    EXPECT_EQ(tm.movetime(), 1u);
    f.search.set_pondering(true);
    f.search.ponderhit();
    EXPECT_FALSE(tm.pondering());
    f.search.set_mate(7);
    EXPECT_EQ(f.search.depth_limit(), 7);
    f.search.clear_node_count();
    f.search.add_node_count(5);
    EXPECT_EQ(f.search.get_node_count(), 5u);

    TranspositionTable& t = f.tables.transposition_table;
    f.search.set_searchmoves({f.position.convert_to_move(std::string("h1h2"))});
    TTrecord r;
    r.set_key(0x0123456789ABCDEFULL);
    r.set_draft(3);
    t.write(r);
    f.search.reset(); // the restriction ends, the table stays
    TTrecord back;
    back.set_key(r.get_key());
    EXPECT_TRUE(t.read(back));
    f.search.clear(); // a new game
    EXPECT_FALSE(t.read(back));
    EXPECT_EQ(f.search.get_node_count(), 0u);
}

TEST(SearchThread, RatingTable) {
    Fixture& f = fixture();
    // (rating, stored rating, depth cap, noise margin)
    int cases[][4] = {{1000, 1500, 2, 200}, {1550, 1550, 2, 180}, {1650, 1650, 4, 140},
                      {1799, 1799, 6, 80},  {1800, 1800, 8, 80},  {1999, 1999, 10, 0},
                      {2000, 2000, 12, 0},  {2100, 2100, 14, 0},  {2200, 2200, 14, 0},
                      {3000, 2200, 14, 0}};
    for (auto const& c : cases) {
        f.search.set_uci_elo(c[0]);
        EXPECT_EQ(f.search.elo(), c[1]) << c[0];
        EXPECT_EQ(f.search.depth_cap(), c[2]) << c[0];
        EXPECT_EQ(f.search.noise_margin(), c[3]) << c[0];
    }
    f.search.set_uci_elo(1700);
    f.search.set_uci_limitstrength(false);
    EXPECT_EQ(f.search.depth_cap(), 102);
    // Switching limited strength on applies the stored rating.
    f.search.set_uci_limitstrength(true);
    EXPECT_EQ(f.search.depth_cap(), 6);
    f.set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 102, 0);
    f.search.iterative_search(); // no clock: answers without waiting
    EXPECT_EQ(f.search.get_iteration(), 7);
    EXPECT_EQ(f.search.pondermove().word(), 0u);
    f.search.set_uci_limitstrength(false);
}

// KQ against K: b1a1 is searched first and mates in two, b1b8 mates at once. A clock with no
// time beyond the answer itself (its soft budget spent from the start) still has the root search
// every move of the first iteration, and the search answers after that iteration.
TEST(SearchThread, EmptyClockAnswersAfterTheWholeFirstIteration) {
    Fixture& f = fixture();
    for (int clock : {0, 19, 80}) {
        f.set("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 102, 0);
        TimeManager& tm = f.search.time_manager();
        tm.set_movestogo(40);
        tm.set_wtime(uint64_t(clock));
        tm.set_btime(10000);
        tm.set_winc(10);
        ASSERT_TRUE(tm.first_iteration_only()) << clock;
        f.search.iterative_search();
        EXPECT_EQ(f.search.get_iteration(), 1) << clock;
        EXPECT_EQ(f.search.search_best_move().algebraic(false), "b1b8") << clock;
        EXPECT_EQ(f.search.search_score(), Analysis::mate_score - 1) << clock;
    }
    // Without the mate the answer still waits for the first iteration's end.
    f.set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 102, 0);
    f.search.time_manager().set_movestogo(40);
    f.search.time_manager().set_wtime(0);
    f.search.iterative_search();
    EXPECT_EQ(f.search.get_iteration(), 1);
    EXPECT_NE(f.search.search_best_move().word(), 0u);
}

TEST(SearchThread, StartStopHandOver) {
    Fixture& f = fixture();
    std::thread thread(std::ref(f.search));
    for (int round = 0; round < 50; ++round) {
        f.set("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 102, 0);
        f.search.time_manager().set_infinite(true);
        f.search.start();
        EXPECT_NE(f.search.get_status(), SearchThread::idle);
        f.search.stop();
        EXPECT_EQ(f.search.get_status(), SearchThread::finished);
        EXPECT_NE(f.search.search_best_move().word(), 0u);
        f.search.set_status(SearchThread::idle);
    }
    f.search.quit();
    thread.join();
}
