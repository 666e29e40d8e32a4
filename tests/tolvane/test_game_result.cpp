// Game results: mate, stalemate, repetition, fifty moves, insufficient material.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "game_result.h"
#include "move_input.h"
#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

// Plays the blank-separated moves from fen and returns what check_game_result prints.
std::string result_after(const char* fen, const std::string& moves) {
    prepare_engine();
    // The case position is loaded here, so the repetition rows count occurrences from this
    // position onward.
    must_load(fen);
    std::istringstream words(moves);
    std::string word;
    while (words >> word) {
        // A refused move only fails this expectation; the loop carries on with the remaining
        // words.
        bool made = parse_and_make_move(word.c_str());
        EXPECT_TRUE(made) << word;
    }
    move_record list[MAX_MOVES];
    // The count and list for the final position go to check_game_result, which prints at most one
    // result line, captured here.
    int count = generate_moves(list);
    testing::internal::CaptureStdout();
    check_game_result(count, list);
    return testing::internal::GetCapturedStdout();
}

// Each cycle is followed by a blank, so repeated cycles join into one word list; the trailing
// blank is skipped by the stream reading.
std::string repeat(const std::string& cycle, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += cycle + " ";
    return out;
}

const char* const start       = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// Four knight moves that bring back the start position, so each cycle adds one more occurrence of
// it.
const char* const knights_out = "g1f3 g8f6 f3g1 f6g8";

struct result_case {
    const char* name;
    const char* fen;
    std::string moves;
    // An empty text means no result line is expected.
    const char* printed;
};

// clang-format off
const result_case result_cases[] = {
    //name                          position                         moves played                                               line printed
    {"fool's mate",                 start,                           "f2f3 e7e5 g2g4 d8h4",                                     "0-1 {Black mates}\n"},
    {"back-rank mate",              "6k1/5ppp/8/8/8/8/8/R5K1 w - -", "a1a8",                                                    "1-0 {White mates}\n"},
    {"stalemate",                   "7k/5Q2/6K1/8/8/8/8/8 b - -",    "",                                                        "1/2-1/2 {Stalemate}\n"},
    {"game goes on",                start,                           "e2e4",                                                    ""},
    {"second occurrence",           start,                           knights_out,                                               ""},
    {"third occurrence",            start,                           repeat(knights_out, 2),                                    "1/2-1/2 {Draw by repetition}\n"},
    {"fourth occurrence",           start,                           repeat(knights_out, 3),                                    ""},
    {"fifty moves",                 "4k3/8/8/8/8/8/8/R3K3 w - -",    repeat("a1a2 e8d8 a2a1 d8e8", 25),                         "1/2-1/2 {Draw by 50 move rule}\n"},
    {"forty-nine and a half moves", "4k3/8/8/8/8/8/8/R3K3 w - -",    repeat("a1a2 e8d8 a2a1 d8e8", 24) + "a1a2 e8d8 a2a1",      ""},
    {"mate on the hundredth ply",   "k7/8/1K6/8/8/8/8/7R b - -",     repeat("a8b8 h1h2 b8a8 h2h1", 24) + "a8b8 h1h2 b8a8 h2h8", "1-0 {White mates}\n"},
    {"knight against king",         "4k3/8/8/8/8/8/8/4KN2 w - -",    "",                                                        "1/2-1/2 {Draw by insufficient material}\n"},
    {"bishop against king",         "4k3/8/8/8/8/8/8/4KB2 b - -",    "",                                                        "1/2-1/2 {Draw by insufficient material}\n"},
    {"bare kings",                  "4k3/8/8/8/8/8/8/4K3 w - -",     "",                                                        "1/2-1/2 {Draw by insufficient material}\n"},
    {"bishop against knight",       "4k1n1/8/8/8/8/8/8/4KB2 w - -",  "",                                                        ""},
    {"two knights",                 "4k3/8/8/8/8/8/8/4KNN1 w - -",   "",                                                        ""},
    {"pawn",                        "4k3/8/8/8/8/8/4P3/4K3 w - -",   "",                                                        ""},
    {"capture to bare kings",       "4k3/8/8/8/8/8/3q4/4K3 w - -",   "e1d2",                                                    "1/2-1/2 {Draw by insufficient material}\n"},
};
// clang-format on

} // namespace

TEST(GameResult, Table) {
    // The draw line is expected only for the third occurrence: two cycles print it, one and three
    // print nothing. Twenty-five cycles of four plies make 100 plies and draw, 99 plies do not;
    // from black to move, 24 cycles plus four plies mate on the hundredth ply and report the mate.
    for (const result_case& c : result_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(result_after(c.fen, c.moves), c.printed);
    }
}

TEST(GameResult, RepetitionCountsEarlierOccurrences) {
    result_after(start, repeat(knights_out, 3));
    // After three cycles the start position stands for the fourth time, so three earlier
    // occurrences are counted.
    EXPECT_EQ(repetition_count(), 3);
    result_after(start, repeat(knights_out, 1) + "g1f3");
    // After one cycle and g1f3, the position after the first g1f3 has occurred once before.
    EXPECT_EQ(repetition_count(), 1);
    // The position after e7e5 had an en-passant square, the later one has none.
    result_after(start, "e2e4 e7e5 " + repeat(knights_out, 1));
    EXPECT_EQ(repetition_count(), 0);
    // With no moves played there is no earlier position to match.
    result_after(start, "");
    EXPECT_EQ(repetition_count(), 0);
}
