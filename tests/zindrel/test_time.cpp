// Tests of Duration, Timer and TimeManager.
#include "time_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

constexpr uint64_t none = TimeManager::no_time;

// Widens a signed clock value the way "go" hands it over.
uint64_t widened(int64_t v) {
    return static_cast<uint64_t>(v);
}

struct BudgetCase {
    const char* what;
    uint64_t own, inc;
    int movestogo; // 0: leave the default of 40 set by "go"
    bool white;
    uint64_t soft, hard;
    uint64_t not_due_at, due_at; // elapsed ms
    bool first_only;             // answer after the first iteration
    bool often;                  // the clock is looked at every 256 nodes at every ply
};

// clock, increment, moves to go -> soft budget, hard limit, when time_to_move turns true, and
// how the search watches the clock. Neither budget goes beyond the own clock less 150 ms for
// this answer and 30 ms for each later answer of the control that the increment does not pay.
const BudgetCase budget_cases[] = {
    // clang-format off
    // what                         own          inc   mtg white  soft  hard  not due  due   first  often
    {"one minute, 40 moves",        60000,       0,    0,  true,  2142, 3570, 3570,    3571, false, false},
    {"black uses its own clock",    60000,       0,    0,  false, 2142, 3570, 3570,    3571, false, false},
    {"increment counts",            10000,       1000, 0,  true,  1785, 2976, 2976,    2977, false, false},
    {"hard limit within clock",     2000,        1000, 0,  true,  1500, 1850, 1850,    1851, false, false},
    {"clock below the formula",     220,         1000, 0,  true,  70,   70,   70,      71,   false, true},
    {"movestogo 10",                60000,       0,    10, true,  3750, 8750, 8750,    8751, false, false},
    {"two seconds, 40 moves",       2000,        0,    0,  true,  71,   118,  118,     119,  false, true},
    {"one second and 10 ms",        1000,        10,   0,  true,  50,   70,   70,      71,   false, true},
    {"half a second and 10 ms",     500,         10,   0,  true,  0,    0,    0,       1,    true,  true},
    {"19 ms and 10 ms",             19,          10,   0,  true,  0,    0,    0,       1,    true,  true},
    {"increment pays the answers",  300,         100,  0,  true,  150,  150,  150,     151,  false, true},
    {"60 moves in one second",      1000,        0,    60, true,  0,    0,    0,       1,    true,  true},
    {"last move of the control",    300,         0,    1,  true,  52,   150,  150,     151,  false, true},
    {"last move, 200 ms",           200,         0,    1,  true,  34,   50,   50,      51,   false, true},
    {"last move, 150 ms",           150,         0,    1,  true,  0,    0,    0,       1,    true,  true},
    {"negative clock is 0",         widened(-5), 0,    0,  true,  0,    0,    0,       1,    true,  true},
    {"negative clock, increment",   widened(-1), 2000, 0,  true,  0,    0,    0,       1,    true,  true},
    {"clock below n + 2",           30,          0,    0,  true,  0,    0,    0,       1,    true,  true},
    {"empty clock",                 0,           0,    0,  true,  0,    0,    0,       1,    true,  true},
    // clang-format on
};

TEST(TimeManager, BudgetTable) {
    for (auto const& c : budget_cases) {
        SCOPED_TRACE(c.what);
        TimeManager tm;
        tm.set_white_to_move(c.white);
        tm.set_movestogo(40);
        if (c.movestogo != 0) tm.set_movestogo(c.movestogo);
        // The other side's clock is far off, so reading the wrong one shows.
        tm.set_wtime(c.white ? c.own : 999999);
        tm.set_btime(c.white ? 999999 : c.own);
        tm.set_winc(c.white ? c.inc : 0);
        tm.set_binc(c.white ? 0 : c.inc);
        EXPECT_EQ(tm.soft_budget(), c.soft);
        EXPECT_EQ(tm.hard_limit(), c.hard);
        EXPECT_FALSE(tm.time_to_move(c.not_due_at));
        EXPECT_TRUE(tm.time_to_move(c.due_at));
        // A zero soft budget must not divide by zero; it reports the budget as spent.
        int p     = tm.percentage(c.due_at);
        int share = c.soft == 0 ? 100 : static_cast<int>(c.due_at * 100 / c.soft);
        EXPECT_EQ(p, share);
        EXPECT_EQ(tm.first_iteration_only(), c.first_only);
        EXPECT_EQ(tm.check_interval(), c.often ? 256u : 16384u);
        EXPECT_EQ(tm.check_ply(), c.often ? 0 : 3);
    }
}

// A move time, a search without a clock, "infinite" and pondering keep the search as it was:
// the clock is looked at every 16384 nodes from ply 3 on and the search is not cut to its first
// iteration, however short the clock. After "ponderhit" the clock rules hold.
TEST(TimeManager, ShortClockRulesOnlyOnTheClock) {
    for (int which = 0; which < 4; ++which) {
        SCOPED_TRACE(which);
        TimeManager tm;
        tm.set_movestogo(40);
        tm.set_wtime(which == 1 ? TimeManager::no_time : 5);
        if (which == 0) tm.set_movetime(20);
        if (which == 2) tm.set_infinite(true);
        if (which == 3) tm.set_pondering(true);
        EXPECT_FALSE(tm.first_iteration_only());
        if (which < 2) {
            EXPECT_EQ(tm.check_interval(), 16384u);
            EXPECT_EQ(tm.check_ply(), 3);
        }
        if (which == 3) {
            tm.set_pondering(false);
            EXPECT_TRUE(tm.first_iteration_only());
        }
    }
}

struct MoveTimeCase {
    const char* what;
    uint64_t movetime;
    int lag;
    uint64_t not_due_at, due_at;
};

const MoveTimeCase movetime_cases[] = {
    // clang-format off
    // what                     movetime lag  not due  due
    {"lag held back",           1000,    200, 799,     800},
    {"lag 0",                   1000,    0,   999,     1000},
    {"below the lag: half",     100,     200, 49,      50},
    {"equal to the lag: half",  200,     200, 99,      100},
    {"zero stored as one",      0,       200, none,    0},
    // clang-format on
};

TEST(TimeManager, MoveTimeTable) {
    for (auto const& c : movetime_cases) {
        SCOPED_TRACE(c.what);
        TimeManager tm;
        tm.set_movestogo(40);
        tm.set_lag(c.lag);
        tm.set_movetime(c.movetime);
        tm.set_wtime(0); // the clock is not asked when a move time is given
        if (c.not_due_at != none) {
            EXPECT_FALSE(tm.time_to_move(c.not_due_at));
        }
        EXPECT_TRUE(tm.time_to_move(c.due_at));
    }
}

TEST(TimeManager, MoveTimeShares) {
    TimeManager tm;
    tm.set_movetime(1000);
    EXPECT_EQ(tm.percentage(500), 50);
    EXPECT_EQ(tm.percentage(1300), 130);
    tm.set_movetime(3000);
    EXPECT_EQ(tm.remaining_time(1000), 2000);
    EXPECT_EQ(tm.remaining_time(3500), -500);
}

TEST(TimeManager, LiveClock) {
    TimeManager tm;
    tm.set_movestogo(40);
    tm.set_wtime(600000);
    tm.start();
    EXPECT_FALSE(tm.time_to_move());
    EXPECT_GT(tm.remaining_time(), 590000);
    EXPECT_EQ(tm.clock().count(), 2u); // every question takes a lap
    tm.set_movetime(0);
    EXPECT_TRUE(tm.time_to_move());
}

TEST(TimeManager, SoftBudgetShareCrossesSixty) {
    TimeManager tm;
    tm.set_movestogo(40);
    tm.set_wtime(60000);
    EXPECT_EQ(tm.percentage(1306), 60);
    EXPECT_EQ(tm.percentage(1307), 61);
    EXPECT_EQ(tm.remaining_time(1000), 59000);
}

TEST(TimeManager, InfiniteAndPonderNeverDue) {
    for (int which = 0; which < 2; ++which) {
        TimeManager tm;
        tm.set_movestogo(40);
        tm.set_wtime(100);
        tm.set_movetime(10);
        if (which == 0)
            tm.set_infinite(true);
        else
            tm.set_pondering(true);
        EXPECT_FALSE(tm.time_to_move(1000000));
        EXPECT_EQ(tm.percentage(1000000), 0);
    }
    TimeManager tm;
    tm.set_pondering(true);
    tm.set_wtime(100);
    tm.set_movestogo(40);
    tm.set_pondering(false); // ponderhit
    EXPECT_TRUE(tm.time_to_move(1000));
}

TEST(TimeManager, SettersAndReset) {
    TimeManager tm;
    EXPECT_EQ(tm.movestogo(), 999);
    EXPECT_EQ(tm.mate(), 999999);
    EXPECT_EQ(tm.wtime(), none);
    EXPECT_EQ(tm.movetime(), none);
    tm.set_movestogo(0);
    EXPECT_EQ(tm.movestogo(), 30);
    tm.set_movestogo(-3);
    EXPECT_EQ(tm.movestogo(), 30);
    tm.set_lag(50);
    tm.set_white_to_move(false);
    tm.set_wtime(5);
    tm.set_infinite(true);
    tm.reset();
    EXPECT_EQ(tm.movestogo(), 999);
    EXPECT_EQ(tm.wtime(), none);
    EXPECT_FALSE(tm.infinite());
    EXPECT_EQ(tm.lag(), 50);
    EXPECT_FALSE(tm.white_to_move());
    // No limits at all: never due.
    EXPECT_FALSE(tm.time_to_move(uint64_t(1) << 30));
}

TEST(Duration, UnitsAndSetters) {
    Duration d;
    d.seconds(1.2345f);
    EXPECT_EQ(d.milliseconds(), 1234u);
    d.milliseconds(1999);
    EXPECT_EQ(d.milliseconds(), 1999u);
    EXPECT_EQ(d.seconds(), 1u);
    EXPECT_EQ(d.centiseconds(), 199u);
    Duration e(std::chrono::duration<double>(1.9999));
    EXPECT_EQ(e.milliseconds(), 1999u);
    e.minutes(2);
    EXPECT_EQ(e.seconds(), 120u);
    EXPECT_EQ(e.minutes(), 2u);
    e.centiseconds(150);
    EXPECT_EQ(e.milliseconds(), 1500u);
    e.nanoseconds(2500000000u);
    EXPECT_EQ(e.microseconds(), 2500000u);
    Duration sum = e + d;
    EXPECT_EQ(sum.milliseconds(), 4499u);
    EXPECT_EQ((sum - d).milliseconds(), 2500u);
    EXPECT_TRUE(d == d);
    EXPECT_TRUE(d != e);
}

TEST(Timer, LapsAccumulate) {
    Timer t;
    EXPECT_TRUE(t.stopped());
    EXPECT_EQ(t.total_time().nanoseconds(), 0u);
    EXPECT_EQ(t.average_time().nanoseconds(), 0u);
    t.start();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double first = t.total_time().count();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    double second = t.total_time().count();
    EXPECT_GT(first, 0.0);
    EXPECT_GT(second, first);
    EXPECT_EQ(t.count(), 2u);
    EXPECT_FALSE(t.stopped());
    t.stop();
    EXPECT_EQ(t.count(), 3u);
    double stopped = t.total_time().count();
    EXPECT_EQ(t.total_time().count(), stopped); // a stopped watch takes no laps
    t.reset();
    EXPECT_EQ(t.count(), 0u);
    EXPECT_EQ(t.total_time().count(), 0.0);
}

} // namespace
