// Time limits of "go" and "ponderhit", and the input reader that the searches poll.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "board.h"
#include "engine_state.h"
#include "search_control.h"
#include "settings.h"
#include "uci.h"

namespace {

struct go_case {
    const char* words;
    int side;
    int budget, soft, extended, hard, depth, to_go;
};

// Budget, soft, extended and hard limits (ms), depth limit and moves to go after a "go".
const go_case go_cases[] = {
    // words                                   side   budget soft  ext   hard  depth to_go
    {"movestogo 0 wtime 1000", WHITE, 800, 200, 600, 727, 100, 2},
    {"wtime 1000 winc 500", WHITE, 375, 187, 375, 375, 100, 25},
    {"wtime 150", WHITE, 75, 1, 4, 22, 100, 25},
    {"btime 60000 wtime 10", BLACK, 59800, 1196, 3588, 17588, 100, 25},
    // An increment far above the clock: nothing may exceed the clock less the margin.
    {"wtime 1000 winc 5000", WHITE, 800, 800, 800, 800, 100, 25},
    {"wtime 300 winc 100000 movestogo 1", WHITE, 100, 100, 100, 100, 100, 3},
    // Move counts that would divide by zero are taken as 1.
    {"wtime 5000 movestogo -2", WHITE, 4800, 2400, 4800, 4800, 100, 1},
    {"wtime 5000 movestogo -11", WHITE, 4800, 2400, 4800, 4800, 100, 1},
    {"depth 250", WHITE, infinite_time_ms, infinite_time_ms, infinite_time_ms, infinite_time_ms,
     100, 1},
    {"depth 0", WHITE, infinite_time_ms, infinite_time_ms, infinite_time_ms, infinite_time_ms, 1,
     1},
    {"depth -5", WHITE, infinite_time_ms, infinite_time_ms, infinite_time_ms, infinite_time_ms, 1,
     1},
    {"movetime 300", WHITE, 300, 300, 300, 300, 100, 1},
    // Malformed numbers are ignored, a keyword at the end of the line too.
    {"wtime x btime 1000 wtime", WHITE, 0, 0, 0, 0, 100, 25},
    {"wtime 99999999999999", WHITE, infinite_time_ms, infinite_time_ms, infinite_time_ms,
     infinite_time_ms, 100, 25},
};

TEST(GoLimits, TableOfRequests) {
    protocol_mode  = PROTOCOL_UCI;
    ponder_enabled = 1;
    for (const go_case& c : go_cases) {
        side_to_move = c.side;
        EXPECT_EQ(uci_go_limits(c.words), 0) << c.words;
        EXPECT_EQ(time_budget, c.budget) << c.words;
        EXPECT_EQ(soft_limit, c.soft) << c.words;
        EXPECT_EQ(extended_limit, c.extended) << c.words;
        EXPECT_EQ(hard_limit, c.hard) << c.words;
        EXPECT_EQ(max_depth, c.depth) << c.words;
        EXPECT_EQ(moves_to_go, c.to_go) << c.words;
    }
}

TEST(GoLimits, InfiniteStopsReadingWords) {
    side_to_move = WHITE;
    EXPECT_EQ(uci_go_limits("infinite wtime 1000 depth 3"), 1);
    EXPECT_EQ(hard_limit, infinite_time_ms);
    EXPECT_EQ(max_depth, 100);
}

TEST(GoLimits, PonderhitRecomputesFromSavedBudget) {
    side_to_move   = WHITE;
    ponder_enabled = 1;
    uci_go_limits("ponder wtime 60000");
    EXPECT_EQ(ponder_pending, 1);
    EXPECT_EQ(ponder_saved_limits.time_budget, 59800);
    engine_state = STATE_PONDERING;
    apply_ponderhit();
    EXPECT_EQ(engine_state, STATE_THINKING);
    EXPECT_EQ(time_checks_enabled, 1);
    EXPECT_EQ(time_budget, 29900);
    EXPECT_EQ(soft_limit, 598);

    // Increment branch: capped below the saved budget (the clock less the margin).
    uci_go_limits("ponder wtime 1000 winc 5000");
    apply_ponderhit();
    EXPECT_LE(hard_limit, 800);
    EXPECT_LE(time_budget, 800);

    uci_go_limits("ponder movetime 700");
    apply_ponderhit();
    EXPECT_EQ(hard_limit, 700);
    EXPECT_EQ(max_depth, 100);
    engine_state = STATE_IDLE;
}

// Replaces standard input by a pipe for one test.
class PipedInput : public ::testing::Test {
  protected:
    int saved_fd = -1, write_fd = -1;
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        saved_fd = dup(0);
        dup2(fds[0], 0);
        close(fds[0]);
        write_fd = fds[1];
        clearerr(stdin);
    }
    void TearDown() override {
        if (write_fd >= 0) close(write_fd);
        dup2(saved_fd, 0);
        close(saved_fd);
        clearerr(stdin);
    }
    void put(const std::string& s) {
        ASSERT_EQ(write(write_fd, s.data(), s.size()), (ssize_t)s.size());
    }
};

TEST_F(PipedInput, BufferedLineCountsAsWaiting) {
    EXPECT_EQ(input_available(), 0);
    put("isready\nstop\r\n");
    EXPECT_EQ(input_available(), 1);
    char line[96];
    ASSERT_EQ(read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "isready");
    // "stop" now sits in the stdio buffer, not in the pipe.
    EXPECT_EQ(input_available(), 1);
    ASSERT_EQ(read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "stop");
    EXPECT_EQ(input_available(), 0);
}

TEST_F(PipedInput, LongLineIsReadWholeAndDropped) {
    std::string longline(60000, 'x'); // fits the pipe buffer
    longline += " quit\nisready\n";
    put(longline);
    char line[96];
    EXPECT_EQ(read_line(line, sizeof line), -1);
    EXPECT_STREQ(line, "");
    ASSERT_EQ(read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "isready");
}

TEST_F(PipedInput, EndOfInput) {
    put("last");
    close(write_fd);
    write_fd = -1;
    EXPECT_EQ(input_available(), 1);
    char line[96];
    ASSERT_EQ(read_line(line, sizeof line), 1);
    EXPECT_STREQ(line, "last");
    EXPECT_EQ(input_available(), 1);
    EXPECT_EQ(read_line(line, sizeof line), 0);
}

// While the engine thinks (xboard), lines are kept in order for the front end; the store is
// bounded, and once it is full the rest waits unread in the input.
TEST_F(PipedInput, LinesDuringThinkingAreKeptInOrderAndBounded) {
    protocol_mode       = PROTOCOL_XBOARD;
    engine_state        = STATE_THINKING;
    time_checks_enabled = 1;
    start_time          = get_time_ms();
    hard_limit = extended_limit = infinite_time_ms;
    stop_flag                   = 0;
    clear_kept_lines();
    const int count = 2000;
    std::string all;
    for (int i = 1; i <= count; ++i) all += "ping " + std::to_string(i) + "\n";
    put(all);
    for (int i = 0; i < count; ++i) check_input_and_time();
    EXPECT_EQ(stop_flag, 0);
    EXPECT_EQ(kept_line_waiting(), 1);
    // Not every line fitted: the input still holds some.
    EXPECT_EQ(input_available(), 1);
    engine_state = STATE_IDLE;
    char line[input_line_size];
    for (int i = 1; i <= count; ++i) {
        ASSERT_EQ(read_front_end_line(line, sizeof line), 1);
        ASSERT_EQ(std::string(line), "ping " + std::to_string(i));
    }
    EXPECT_EQ(kept_line_waiting(), 0);
    EXPECT_EQ(input_available(), 0);
}

} // namespace
