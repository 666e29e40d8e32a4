// FEN loading and writing: round trips, castling and en-passant readings, refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "board.h"
#include "engine_state.h"
#include "hash_keys.h"
#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

// Standard start position with both move counters; the written texts in the table drop the
// counters, so current_fen is expected to print only the board, side, castling and en-passant
// fields.
const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// One table row: the text handed to load_fen and what the engine must hold afterwards; the rights
// and ep columns are checked only for rows that load.
struct fen_case {
    const char* name;
    // Passed to prepare_engine before loading; rows with file letters such as GEge load only when
    // this is true, and "files in standard" shows the same letters refused when it is false.
    bool fischer;
    const char* fen;
    const char* written; // nullptr: refused
    // Castling rights as a bit set, as the rows show: K is 1, Q is 2, k is 4 and q is 8, so "Qq"
    // gives 2+8=10 and "KQk" gives 1+2+4=7.
    int rights;
    // Squares count from a8 as 0 along each rank, so e3 is row 5 from the top times 8 plus file 4,
    // giving 44; -1 means no en-passant square.
    int ep;
};

// clang-format off
const fen_case fen_cases[] = {
    //name                fischer  text loaded                                                       text written (nullptr: refused)                            rights  ep
    {"start",             false,   start_fen,                                                        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",    15,     -1},
    {"after e4",          false,   "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",    "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", 15,     44},
    {"dash then ep",      false,   "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b - e3",          "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b - e3",   0,      44},
    {"extra blanks",      false,   "  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq   -  ", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",    15,     -1},
    {"no castling field", false,   "4k3/8/8/8/8/8/8/4K3 b",                                          "4k3/8/8/8/8/8/8/4K3 b - -",                               0,      -1},
    {"duplicate letters", false,   "r3k2r/8/8/8/8/8/8/R3K2R w KKQQk -",                              "r3k2r/8/8/8/8/8/8/R3K2R w KQk -",                         7,      -1},
    {"rook missing",      false,   "r3k3/8/8/8/8/8/8/R3K3 w KQkq -",                                 "r3k3/8/8/8/8/8/8/R3K3 w Qq -",                            10,     -1},
    {"king off home",     false,   "r3k2r/8/8/8/8/8/8/R2K3R w KQkq -",                               "r3k2r/8/8/8/8/8/8/R2K3R w kq -",                          12,     -1},
    {"ep wrong rank",     false,   "4k3/8/8/8/4P3/8/8/4K3 w - e3",                                   "4k3/8/8/8/4P3/8/8/4K3 w - -",                             0,      -1},
    {"ep without pawn",   false,   "4k3/8/8/8/8/8/8/4K3 w - e6",                                     "4k3/8/8/8/8/8/8/4K3 w - -",                               0,      -1},
    {"ep occupied",       false,   "4k3/8/4n3/4p3/8/8/8/4K3 w - e6",                                 "4k3/8/4n3/4p3/8/8/8/4K3 w - -",                           0,      -1},
    {"ep own pawn",       false,   "4k3/8/8/4P3/8/8/8/4K3 w - e6",                                   "4k3/8/8/4P3/8/8/8/4K3 w - -",                             0,      -1},
    {"960 files",         true,    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge -",           "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq -",    15,     -1},
    {"960 letters",       true,    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq -",           "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq -",    15,     -1},
    {"960 king file",     true,    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w Ff -",             "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w - -",       0,      -1},
    {"960 file no rook",  true,    "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w Hh -",             "bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w - -",       0,      -1},
    {"960 then ep",       true,    "bqnbrkrn/pppppppp/8/8/4P3/8/PPPP1PPP/BQNBRKRN b GEge e3",        "bqnbrkrn/pppppppp/8/8/4P3/8/PPPP1PPP/BQNBRKRN b KQkq e3", 15,     44},
    // refusals
    {"empty",             false,   "",                                                               nullptr,                                                   0,      0},
    {"blank",             false,   "   ",                                                            nullptr,                                                   0,      0},
    {"seven ranks",       false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq -",                    nullptr,                                                   0,      0},
    {"nine ranks",        false,   "rnbqkbnr/pppppppp/8/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",         nullptr,                                                   0,      0},
    {"rank of nine",      false,   "rnbqkbnrr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",             nullptr,                                                   0,      0},
    {"run past h1",       false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN8 w - -",              nullptr,                                                   0,      0},
    {"digit nine",        false,   "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w - -",              nullptr,                                                   0,      0},
    {"short rank",        false,   "rnbqkbnr/ppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - -",               nullptr,                                                   0,      0},
    {"unknown letter",    false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w - -",              nullptr,                                                   0,      0},
    {"no side",           false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",                    nullptr,                                                   0,      0},
    {"bad side",          false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq -",           nullptr,                                                   0,      0},
    {"run together",      false,   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNRwKQkq-",              nullptr,                                                   0,      0},
    {"no black king",     false,   "8/8/8/8/8/8/8/4K3 w - -",                                        nullptr,                                                   0,      0},
    {"two white kings",   false,   "4k3/8/8/8/8/8/8/3KK3 w - -",                                     nullptr,                                                   0,      0},
    {"pawn on rank 8",    false,   "P3k3/8/8/8/8/8/8/4K3 w - -",                                     nullptr,                                                   0,      0},
    {"pawn on rank 1",    false,   "4k3/8/8/8/8/8/8/p3K3 w - -",                                     nullptr,                                                   0,      0},
    {"nine pawns",        false,   "4k3/8/8/8/8/P7/PPPPPPPP/4K3 w - -",                              nullptr,                                                   0,      0},
    {"seventeen men",     false,   "rnbqkbnr/pppppppp/8/8/8/Q7/PPPPPPPP/RNBQKBNR w KQkq -",          nullptr,                                                   0,      0},
    {"mover gives check", false,   "4k3/8/8/8/8/8/4R3/4K3 w - -",                                    nullptr,                                                   0,      0},
    {"castling letter",   false,   "r3k2r/8/8/8/8/8/8/R3K2R w KQkx -",                               nullptr,                                                   0,      0},
    {"files in standard", false,   "r3k2r/8/8/8/8/8/8/R3K2R w HAha -",                               nullptr,                                                   0,      0},
    {"ep off board",      false,   "4k3/8/8/8/8/8/8/4K3 w - e9",                                     nullptr,                                                   0,      0},
    {"ep too long",       false,   "4k3/8/8/8/8/8/8/4K3 w - e6e",                                    nullptr,                                                   0,      0},
};
// clang-format on

} // namespace

TEST(Fen, LoadWriteAndRefuseTable) {
    for (const fen_case& c : fen_cases) {
        SCOPED_TRACE(c.name);
        // A fixed position is loaded first, so a refused row can be checked to leave exactly this
        // text and this key behind.
        prepare_engine(false);
        must_load("8/8/3k4/8/8/3K4/8/8 b - - 0 1");
        std::string before  = current_fen();
        uint64_t key_before = hash_key;
        // The variant for the row is set only after the reference position is in place.
        prepare_engine(c.fischer);
        // load_fen reports problems on standard output; capturing it lets accepted rows demand
        // silence and refused rows check the message.
        testing::internal::CaptureStdout();
        int loaded         = load_fen(c.fen);
        std::string output = testing::internal::GetCapturedStdout();
        if (c.written) {
            // ASSERT ends this row before later checks run on a position that did not load; the
            // captured output is shown to explain the refusal.
            ASSERT_EQ(loaded, 1) << output;
            EXPECT_EQ(output, "");
            EXPECT_EQ(current_fen(), c.written);
            EXPECT_EQ(castle_rights, c.rights);
            // Rows with an en-passant square that has no capturing pawn, or sits on the wrong rank
            // or an occupied square, still load but with -1 here.
            EXPECT_EQ(ep_square, c.ep);
            EXPECT_TRUE(position_is_consistent());
        } else {
            EXPECT_EQ(loaded, 0);
            // rfind starting at index 0 can only match at the front, so this checks that the
            // output begins with the prefix.
            EXPECT_EQ(output.rfind("info string Illegal position: ", 0), 0u) << output;
            EXPECT_EQ(current_fen(), before);
            // Comparing the key as well as the text catches a refusal that restores the board but
            // leaves the hash changed.
            EXPECT_EQ(hash_key, key_before);
        }
    }
}

TEST(Fen, XboardModeReadsTheSameFieldsAndReportsInItsForm) {
    prepare_engine(false);
    // In xboard mode the same fields are read as in the default mode: below, black to move, all
    // four rights (15) and e3 (44).
    protocol_mode = PROTOCOL_XBOARD;
    ASSERT_EQ(load_fen("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3"), 1);
    EXPECT_EQ(side_to_move, BLACK);
    EXPECT_EQ(castle_rights, 15);
    EXPECT_EQ(ep_square, 44);
    testing::internal::CaptureStdout();
    // An empty board has no kings, so this refusal comes from the king count and is printed as an
    // xboard error line instead of the info string prefix.
    EXPECT_EQ(load_fen("8/8/8/8/8/8/8/8 w - -"), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Error (illegal position): each side needs exactly one king\n");
}

TEST(Fen, FischerRandomRookSquaresAndCastleStyle) {
    prepare_engine(true);
    // The king stands on f1 and f8, so G and g name the short-side rooks and E and e the long-side
    // rooks; file letters also set castle_style to "AHah".
    must_load("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w GEge -");
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_SHORT], 62); // g1
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_LONG], 60);  // e1
    EXPECT_EQ(rook_start_square[BLACK][CASTLE_SHORT], 6);  // g8
    EXPECT_EQ(rook_start_square[BLACK][CASTLE_LONG], 4);   // e8
    EXPECT_STREQ(castle_style, "AHah");
    // With KQkq letters each side has one rook on either side of its king, so the same rook
    // squares result, and castle_style becomes "OO".
    must_load("bqnbrkrn/pppppppp/8/8/8/8/PPPPPPPP/BQNBRKRN w KQkq -");
    EXPECT_STREQ(castle_style, "OO");
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_SHORT], 62);
    // K takes the outermost rook on the king's right, not the second rook met.
    must_load("1k6/8/8/8/8/8/8/RK1R3R w KQ -");
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_SHORT], 63); // h1
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_LONG], 56);  // a1
    EXPECT_EQ(castle_rights, CASTLE_WHITE_SHORT | CASTLE_WHITE_LONG);
}

TEST(Fen, EveryLoadResetsMasksRookSquaresAndCounters) {
    prepare_engine(true);
    // With the king on c1 (58) and rooks on b1 and g1, c1's mask entry clears both white rights
    // and keeps only black's 4+8=12.
    must_load("4k3/8/8/8/8/8/8/1RK3R1 w BG - 57 80");
    EXPECT_EQ(castle_mask[58], 12); // king c1
    prepare_engine(false);
    must_load("4k3/8/8/8/8/8/8/4K2R w K - 23 40");
    // A standard load resets every mask: c1 and b1 go back to 15 (nothing cleared), the e1 king
    // square clears both white rights (12), h1 clears only K (15-1=14).
    EXPECT_EQ(castle_mask[58], 15);
    EXPECT_EQ(castle_mask[57], 15);
    EXPECT_EQ(castle_mask[60], 12);
    EXPECT_EQ(castle_mask[63], 14);
    // The long rook square returns to a1 although no rook stands there in this position.
    EXPECT_EQ(rook_start_square[WHITE][CASTLE_LONG], 56);
    // The counters in the text (23 and 40) are not kept: after this load the fifty counter and the
    // game history both start at zero.
    EXPECT_EQ(fifty_counter, 0);
    EXPECT_EQ(game_history_len, 0);
    // square_distance[0] holds the king-step distance from a8, the larger of the file and row
    // offsets; for sq 10 (c7) that is max(2, 1) = 2.
    for (int sq = 0; sq < 64; ++sq) EXPECT_EQ(square_distance[0][sq], std::max(sq & 7, sq >> 3));
}

// Mangled FEN texts are either refused with the old position kept, or give a position that
// is consistent and can be searched and restored.
TEST(Fen, MangledTextsNeverCorruptThePosition) {
    // Seed 2 is the only Fischer position; seeds 1 and 3 carry en-passant squares, seed 0 has all
    // four standard rights.
    const char* seeds[] = {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "rnbqkbnr/pp1ppppp/8/2pP4/8/8/PPP1PPPP/RNBQKBNR w KQkq c6",
        "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf -",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
    };
    // Pieces, digits, separators, side and castling letters, en-passant texts and the invalid x
    // and 9, so edits give both near-valid and broken fields.
    const char alphabet[] = "pnbrqkPNBRQK12345678/ wb-KQkqHAhaGFgfe3e6d6c6 x9";
    // A fixed seed makes the 3000 cases the same on every run, so the counts checked at the end
    // are stable.
    std::mt19937 rng(1215);
    int loaded = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        int seed     = static_cast<int>(rng() % 4);
        // Seed 2 always loads in Fischer mode; the standard seeds run in Fischer mode for about
        // one case in four.
        bool fischer = seed == 2 || rng() % 4 == 0;
        prepare_engine(fischer);
        // The base position matches the mode, so a refused text is compared with a position that
        // loaded under the same rules.
        must_load(fischer ? seeds[2] : seeds[0]);
        std::string before = current_fen();
        std::string text   = seeds[seed];
        // One to three edits; each edit removes at most one character and every seed has three
        // blanks, so at most two are gone before the last find and it never returns npos.
        for (int edits = 1 + static_cast<int>(rng() % 3); edits > 0; --edits) {
            // Half of the edits fall on the fields after the board.
            size_t tail = rng() % 2 ? text.find(' ') : 0;
            // at runs from tail up to text.size() inclusive, so insertions may append at the end;
            // erasing and replacing below skip that end position.
            size_t at   = tail + rng() % (text.size() - tail + 1);
            switch (rng() % 3) {
            case 0:
                // sizeof alphabet counts the closing NUL, so subtracting one keeps that zero byte
                // out of the edited text.
                text.insert(at, 1, alphabet[rng() % (sizeof alphabet - 1)]);
                break;
            case 1:
                if (at < text.size()) text.erase(at, 1);
                break;
            default:
                if (at < text.size()) text[at] = alphabet[rng() % (sizeof alphabet - 1)];
            }
        }
        testing::internal::CaptureStdout();
        int ok = load_fen(text.c_str());
        // The output is read only to end the capture; its wording is checked by the table test.
        testing::internal::GetCapturedStdout();
        if (!ok) {
            ++refused;
            // ASSERT ends the test at the first failing text, printing that text.
            ASSERT_EQ(current_fen(), before) << text;
            continue;
        }
        ++loaded;
        ASSERT_TRUE(position_is_consistent()) << text;
        std::string after = current_fen();
        // perft(2) makes and unmakes every move two plies deep; the position text and its
        // consistency must come through unchanged.
        perft(2);
        ASSERT_EQ(current_fen(), after) << text;
        ASSERT_TRUE(position_is_consistent()) << text;
    }
    // Both outcomes must occur often out of 3000 cases, so neither the load path nor the refusal
    // path goes untested.
    EXPECT_GT(loaded, 150);
    EXPECT_GT(refused, 1000);
}
