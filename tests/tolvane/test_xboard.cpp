// xboard clock commands: "level" and "time" give the budget and the three limits.
#include <gtest/gtest.h>

#include "board.h"
#include "engine_state.h"
#include "search_control.h"
#include "xboard.h"

namespace {

struct time_case {
    int level, inc;      // "level" moves and increment (ms)
    int history, engine; // game_history_len and the side the engine plays
    int centiseconds;    // "time"
    int budget, soft, extended, hard, to_go;
};

const time_case time_cases[] = {
    // level inc hist  engine  time   budget  soft  ext    hard   to_go
    {40, 0, 20, BLACK, 30000, 299800, 4996, 14990, 76871, 30},
    {0, 12000, 0, WHITE, 1000, 9000, 4500, 9000, 9000, 40},
    // The increment plan never goes beyond the clock less the margin.
    {0, 12000, 0, WHITE, 500, 4800, 4500, 4800, 4800, 40},
    // "level 0 1 0.5": half a second a move.
    {0, 500, 0, WHITE, 100, 375, 187, 375, 375, 40},
    {40, 100, 20, BLACK, 30000, 299800, 5096, 15090, 76971, 30},
    // Clock at or below the margin: half of it.
    {0, 0, 0, WHITE, 10, 50, 0, 1, 10, 40},
    // Past the control: the next one counts; White's own move is one ahead.
    {40, 0, 90, WHITE, 6000, 59800, 879, 2638, 13906, 34},
    // Negative move counts are no control (and never loop).
    {-5, 0, 10, BLACK, 6000, 59800, 747, 2242, 12204, 40},
    // Negative and huge clocks.
    {0, 0, 0, BLACK, -100, 0, 0, 0, 0, 40},
    {0, 0, 0, BLACK, 2000000000, 33554232, 419427, 1258283, 6847802, 40},
};

} // namespace

TEST(XboardTime, LevelAndTimeSetTheLimits) {
    for (const time_case& c : time_cases) {
        xboard_level(c.level, c.inc);
        game_history_len = c.history;
        computer_side    = c.engine;
        xboard_time(c.centiseconds);
        SCOPED_TRACE(testing::Message()
                     << "level " << c.level << " inc " << c.inc << " time " << c.centiseconds);
        EXPECT_EQ(time_budget, c.budget);
        EXPECT_EQ(soft_limit, c.soft);
        EXPECT_EQ(extended_limit, c.extended);
        EXPECT_EQ(hard_limit, c.hard);
        EXPECT_EQ(moves_to_go, c.to_go);
    }
    game_history_len = 0;
}

// The increment word of "level": seconds to the millisecond, else today's whole seconds.
TEST(XboardTime, IncrementWords) {
    const struct {
        const char* word;
        int64_t ms;
    } cases[] = {
        {"0", 0},
        {"12", 12000},
        {"0.5", 500},
        {"0.1", 100},
        {"1.25", 1250},
        {"3.5", 3500},
        {".5", 500},
        {"2.", 2000},
        {"0.0005", 0},
        {"0.1239", 123},
        {"abc", 0},
        {"3x", 3000},
        {"1.5x", 1000},
        {"-1", 0},
        {"-0.5", 0},
        {".", 0},
        {"", 0},
        {"0x10", 0},
        {"99999999999999999999", int64_t{infinite_time_ms} * 1000},
        {"-99999999999999999999", 0},
        {"99999999999999999999.5", int64_t{infinite_time_ms} * 1000},
    };
    for (const auto& c : cases) EXPECT_EQ(increment_ms_of(c.word), c.ms) << c.word;
}
