// Move text: syntax, castling words, king takes rook, promotions, messages.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "make_move.h"
#include "move_input.h"
#include "movegen.h"
#include "tolvane_test_support.h"

namespace {

// One row of the table: the variant flag, the start FEN, the text given to parse_and_make_move,
// the exact stdout expected, and the FEN after a made move. A null after means the text must be
// refused and the position must stay as it was loaded.
struct text_case {
    const char* name;
    bool fischer;
    const char* fen;
    const char* text;
    const char* output; // printed line, "" when the move is made
    const char* after;  // position after a made move
};

// A white pawn on b7 with b8 empty, so b7b8 is a promotion and only the trailing letter decides
// the piece.
const char* const promo = "4k3/1P6/8/8/8/8/8/4K3 w - -";
// All four castling rights with nothing between kings and rooks, so a king move, a king-takes-rook
// text and a castling word can each be checked against the same resulting FEN.
const char* const rooks = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -";

// clang-format off
const text_case text_cases[] = {
    //name                       fischer  position                           text     printed                            position after
    {"double step",              false,   "4k3/8/8/8/8/8/4P3/4K3 w - -",     "e2e4",  "",                                "4k3/8/8/8/4P3/8/8/4K3 b - e3"},
    {"promotion needs a letter", false,   promo,                             "b7b8",  "Illegal move: b7b8\n",            nullptr},
    {"promotion lower case",     false,   promo,                             "b7b8q", "",                                "1Q2k3/8/8/8/8/8/8/4K3 b - -"},
    {"promotion upper case",     false,   promo,                             "b7b8Q", "",                                "1Q2k3/8/8/8/8/8/8/4K3 b - -"},
    {"under-promotion",          false,   promo,                             "b7b8n", "",                                "1N2k3/8/8/8/8/8/8/4K3 b - -"},
    {"promotion to king",        false,   promo,                             "b7b8k", "Illegal move: b7b8k\n",           nullptr},
    {"castle by king move",      false,   rooks,                             "e1g1",  "",                                "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
    {"castle by rook",           false,   rooks,                             "e1a1",  "",                                "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
    {"castle word short",        false,   rooks,                             "O-O",   "",                                "r3k2r/8/8/8/8/8/8/R4RK1 b kq -"},
    {"castle word long",         false,   rooks,                             "O-O-O", "",                                "r3k2r/8/8/8/8/8/8/2KR3R b kq -"},
    {"castle word no right",     false,   "r3k2r/8/8/8/8/8/8/R3K2R w Qkq -", "O-O",   "Illegal move: O-O\n",             nullptr},
    {"960 king move text",       true,    "4k3/8/8/8/8/8/8/4K2R w H -",      "e1g1",  "Illegal move: e1g1\n",            nullptr},
    {"960 king takes rook",      true,    "4k3/8/8/8/8/8/8/4K2R w H -",      "e1h1",  "",                                "4k3/8/8/8/8/8/8/5RK1 b - -"},
    {"960 castle word",          true,    "4k3/8/8/8/8/8/8/4K2R w H -",      "O-O",   "",                                "4k3/8/8/8/8/8/8/5RK1 b - -"},
    {"king leaves check",        false,   "4k3/8/8/8/8/8/8/r3K3 w - -",      "e1e2",  "",                                "4k3/8/8/8/8/8/4K3/r7 b - -"},
    {"pinned piece",             false,   "4k3/4r3/8/8/8/8/4N3/4K3 w - -",   "e2c3",  "Illegal move: e2c3\n",            nullptr},
    {"empty from square",        false,   rooks,                             "d4d5",  "Illegal move: d4d5\n",            nullptr},
    {"rank nine",                false,   rooks,                             "a9a8",  "Illegal move: a9a8\n",            nullptr},
    {"rank zero",                false,   rooks,                             "a1a0",  "Illegal move: a1a0\n",            nullptr},
    {"file i",                   false,   rooks,                             "i1a1",  "Error (unknown command): i1a1\n", nullptr},
    {"word",                     false,   rooks,                             "xyz",   "Error (unknown command): xyz\n",  nullptr},
    {"too short",                false,   rooks,                             "e2",    "Error (unknown command): e2\n",   nullptr},
    {"empty text",               false,   rooks,                             "",      "Error (unknown command): \n",     nullptr},
    {"upper-case file",          false,   rooks,                             "E1G1",  "Error (unknown command): E1G1\n", nullptr},
};
// clang-format on

} // namespace

// Each row starts from a freshly prepared engine. The history length must be 1 after a made move
// and 0 after a refused one, so a refused text may not leave a half-recorded move behind.
TEST(MoveInput, Table) {
    for (const text_case& c : text_cases) {
        SCOPED_TRACE(c.name);
        // The variant flag decides how king-to-rook and king-two-squares texts are read: the 960
        // rows refuse e1g1 but accept e1h1.
        prepare_engine(c.fischer);
        must_load(c.fen);
        std::string before = current_fen();
        // Refusals and unknown-command messages are printed on stdout, so stdout is captured to
        // compare them exactly.
        testing::internal::CaptureStdout();
        int made           = parse_and_make_move(c.text);
        std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(output, c.output);
        // The bool is promoted to int, so a made move must return exactly 1 and a refused one
        // exactly 0.
        EXPECT_EQ(made, c.after != nullptr);
        EXPECT_EQ(current_fen(), c.after ? c.after : before);
        EXPECT_EQ(game_history_len, c.after ? 1 : 0);
    }
}

// Squares are numbered from a8 = 0 to h1 = 63 (see the text built below), so 9 and 1 are b7 and
// b8, and 60 and 62 are e1 and g1. Square numbers off the board, such as -8 or 64, must give 0
// rather than a move type.
TEST(MoveInput, TypeFromTextNeedsBoardSquares) {
    prepare_engine();
    must_load("4k3/1P6/8/8/8/8/8/4K3 w - -");
    EXPECT_EQ(move_type_from_text(9, 1, "b7b8r"), MOVE_PROMOTE_ROOK);
    EXPECT_EQ(move_type_from_text(60, 62, "e1g1"), MOVE_CASTLE);
    EXPECT_EQ(move_type_from_text(-8, 1, "b9b8"), 0);
    EXPECT_EQ(move_type_from_text(9, 64, "b7b0"), 0);
}

// Random texts either make one legal move or leave the board as it was.
TEST(MoveInput, RandomTextsNeverCorruptThePosition) {
    // The characters cover off-board files and ranks, promotion letters in both cases, castling
    // characters, blanks and two high bytes. Subtracting 1 from sizeof keeps the terminating NUL
    // out of the picks.
    const char alphabet[] = "abcdefghi0123456789qrbnkQRBNK-O \t\xff\x80";
    // A fixed seed keeps the texts the same on every run, so a failing text printed by the asserts
    // can be replayed.
    std::mt19937 rng(106);
    int made = 0;
    for (int i = 0; i < 4000; ++i) {
        // Odd iterations use Chess960 with castling letters G and B. Both positions hold a pawn on
        // b7 next to an empty a8/c8 and an e6 en-passant square, so promotions, castling and en
        // passant all occur in the generated moves.
        prepare_engine(i % 2 == 1);
        must_load(i % 2 ? "1r2k1r1/pPpppppp/8/3Pp3/8/8/PPP2PPP/1R2K1R1 w GBgb e6"
                        : "r3k2r/pPpppppp/8/3Pp3/8/8/PPP2PPP/R3K2R w KQkq e6");
        std::string before = current_fen();
        std::string text;
        // Half the texts begin with the squares of a generated move, so that a good share parse
        // into real moves; the noise added after can still turn them into refusals.
        if (rng() % 2) { // a generated move's squares, then noise
            move_record list[MAX_MOVES];
            const move_record& m = list[rng() % generate_moves(list)];
            for (int sq : {m.from, m.to}) {
                text += static_cast<char>('a' + (sq & 7));
                text += static_cast<char>('8' - (sq >> 3));
            }
        }
        // Noise is 0 to 6 characters on an empty text and 0 to 2 after move squares, so bare move
        // texts with no noise also occur.
        for (int n = static_cast<int>(rng() % (text.empty() ? 7 : 3)); n > 0; --n)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        testing::internal::CaptureStdout();
        int ok = parse_and_make_move(text.c_str());
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(position_is_consistent()) << text;
        if (ok) {
            ++made;
            // Undoing each made move brings the board back, so the FEN comparison below also
            // checks that make and unmake are exact inverses.
            unmake_move();
        }
        ASSERT_EQ(current_fen(), before) << text;
    }
    // Requires that enough texts were actually accepted, so the loop does not pass only by
    // refusing everything.
    EXPECT_GT(made, 500);
}
