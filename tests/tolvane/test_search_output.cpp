// Search output: score forms, move text in both protocols, and the MultiPV line order.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "engine_state.h"
#include "multipv.h"
#include "output.h"
#include "search_control.h"

namespace {

// One row of the score table: the score passed in and the text expected after the fixed "nps 0 "
// prefix.
struct score_case {
    int score;
    const char* text;
};

TEST(SearchOutput, ScoreForms) {
    // The table fixes how odd mate distances round: 9997 and 9996 both print mate 2, while on the
    // losing side -9997 prints mate -1, like -9998. A score of 9000 still prints in centipawns.
    const score_case cases[] = {
        // score   text
        {9998, "score mate 1 "},   {9997, "score mate 2 "},    {9996, "score mate 2 "},
        {-9998, "score mate -1 "}, {-9996, "score mate -2 "},  {-9997, "score mate -1 "},
        {9000, "score cp 9000 "},  {-9000, "score cp -9000 "}, {0, "score cp 0 "},
    };
    for (const score_case& c : cases) {
        char text[64];
        // node_count is global state read by append_nps_and_score. It is set on every pass, so the
        // nps field stays "nps 0 " in all cases.
        node_count = 5;
        // The result is the number of characters written from offset 0. The check builds the
        // string from that count instead of relying on a terminator.
        int used   = append_nps_and_score(text, 0, sizeof text, 16, c.score);
        EXPECT_EQ(std::string(text, static_cast<size_t>(used)), std::string("nps 0 ") + c.text)
            << c.score;
    }
}

struct move_text_case {
    const char* fen;
    const char* variant;
    int protocol;
    // Squares count from a8 as 0, so e1 is 60, g1 is 62, c1 is 58 and b7 is 9.
    move_record move;
    const char* text;
};

TEST(SearchOutput, MoveText) {
    // In Fischer random under UCI, the king's target is printed as its rook's square: 60 to 58
    // (c1) prints e1b1 because the rook stands on b1.
    const move_text_case cases[] = {
        // FEN, variant, protocol, move {score, from, to, type}, text
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "normal", PROTOCOL_UCI, {0, 60, 62, MOVE_CASTLE}, "e1g1"},
        {"4k3/8/8/8/8/8/8/R3K2R w KQ -", "normal", PROTOCOL_UCI, {0, 60, 58, MOVE_CASTLE}, "e1c1"},
        {"4k3/1P6/8/8/8/8/8/4K3 w - -",
         "normal",
         PROTOCOL_UCI,
         {0, 9, 1, MOVE_PROMOTE_KNIGHT},
         "b7b8n"},
        // Fischer random under UCI: the king takes its own rook, whatever the castling letters.
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -",
         "fischerandom",
         PROTOCOL_UCI,
         {0, 60, 62, MOVE_CASTLE},
         "e1g1"},
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -",
         "fischerandom",
         PROTOCOL_UCI,
         {0, 60, 58, MOVE_CASTLE},
         "e1b1"},
        {"rk4r1/8/8/8/8/8/8/RK4R1 b GAga -",
         "fischerandom",
         PROTOCOL_UCI,
         {0, 1, 6, MOVE_CASTLE},
         "b8g8"},
        {"rk4r1/8/8/8/8/8/8/RK4R1 b GAga -",
         "fischerandom",
         PROTOCOL_UCI,
         {0, 1, 2, MOVE_CASTLE},
         "b8a8"},
        // xboard keeps O-O with the "OO" style.
        {"1r2k1r1/8/8/8/8/8/8/1R2K1R1 w KQkq -",
         "fischerandom",
         PROTOCOL_XBOARD,
         {0, 60, 62, MOVE_CASTLE},
         "O-O"},
    };
    for (const move_text_case& c : cases) {
        // Protocol and variant are globals read by format_move, and both are set before each FEN
        // is loaded.
        protocol_mode = c.protocol;
        set_variant_name(c.variant);
        ASSERT_EQ(load_fen(c.fen), 1) << c.fen;
        char text[16];
        format_move(text, c.move);
        EXPECT_STREQ(text, c.text) << c.fen;
    }
    // This restores the defaults, so later tests do not inherit xboard or Fischer random.
    protocol_mode = PROTOCOL_UCI;
    set_variant_name("normal");
}

TEST(SearchOutput, MultipvSortIsStable) {
    const int scores[5] = {10, 30, 10, 50, 30};
    for (int k = 1; k <= 5; k++) {
        multipv_lines[k].score  = scores[k - 1];
        multipv_lines[k].depth  = k; // marks the original order
        multipv_lines[k].length = 1;
    }
    sort_multipv_lines(5);
    const int want_score[5] = {50, 30, 30, 10, 10};
    const int want_mark[5]  = {4, 2, 5, 1, 3};
    for (int k = 1; k <= 5; k++) {
        EXPECT_EQ(multipv_lines[k].score, want_score[k - 1]);
        EXPECT_EQ(multipv_lines[k].depth, want_mark[k - 1]);
    }
}

} // namespace
