// Opening book: published keys, book files written here, the weighted choice and its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "book.h"
#include "engine_state.h"
#include "make_move.h"
#include "move_input.h"
#include "settings.h"
#include "tolvane_test_support.h"

namespace {

// Polyglot move field of coordinate text ("e2e4", "e7e8q"; castling as king takes rook).
unsigned poly_move(const std::string& t) {
    // Bits 0-5 hold the destination file and rank, bits 6-11 the origin, and bits 12 and up the
    // index of the promotion letter in " nbrq". For example, "e2e4" gives 4 | 3 << 3 | 4 << 6 | 1
    // << 9 = 796.
    unsigned m = (t[2] - 'a') | (t[3] - '1') << 3 | (t[0] - 'a') << 6 | (t[1] - '1') << 9;
    if (t.size() > 4) m |= static_cast<unsigned>(std::string(" nbrq").find(t[4])) << 12;
    return m;
}

// Writes entries (sorted by the caller) as a Polyglot file; returns its path.
std::string write_book(const std::string& name, const std::vector<book_entry>& entries) {
    // Each entry becomes 16 big-endian bytes: key 8, move 2, weight 2, learn 4. Opening with "wb"
    // replaces any earlier book of the same name.
    std::string path = testing::TempDir() + "tolvane_book_" + name + ".bin";
    FILE* f          = std::fopen(path.c_str(), "wb");
    for (const book_entry& e : entries) {
        const uint64_t fields[4] = {e.key, e.move, e.weight, e.learn};
        const int width[4]       = {8, 2, 2, 4};
        for (int i = 0; i < 4; ++i)
            for (int b = width[i] - 1; b >= 0; --b) std::fputc(int(fields[i] >> (8 * b) & 0xFF), f);
    }
    std::fclose(f);
    return path;
}

// Opens the book at path; returns what open_book printed.
std::string open_at(const std::string& path) {
    // The path is copied into engine_settings.book, bounded by its size, because open_book takes
    // its file name from there.
    std::snprintf(engine_settings.book, sizeof engine_settings.book, "%s", path.c_str());
    testing::internal::CaptureStdout();
    open_book();
    return testing::internal::GetCapturedStdout();
}

// Loads fen and plays the coordinate moves.
void set_up(const std::string& fen, const std::string& moves) {
    // A failed ASSERT in this helper returns only from set_up, not from the calling test.
    // search_ply is set to 0 after the moves because later checks compare it with 0.
    must_load(fen);
    std::istringstream in(moves);
    std::string m;
    while (in >> m) ASSERT_EQ(parse_and_make_move(m.c_str()), 1) << m;
    search_ply = 0;
}

const char* const start_fen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
// The key of start_fen, the same value as the first row of published.
const uint64_t start_key    = 0x463b96181691fc9cULL;

// One book probe: the text chosen and the lines printed.
struct probe_result {
    std::string move;
    std::string output;
};
// book_probe writes the chosen move into text; an empty text means no move was chosen.
probe_result probe() {
    char text[BOOK_TEXT_SIZE];
    testing::internal::CaptureStdout();
    book_probe(text);
    return {text, testing::internal::GetCapturedStdout()};
}

// The lines of a probe after its first line "y: dd.dd%" (the draw goes into y), or
// "<no draw line>" when the output does not begin with that line.
std::string after_draw(const std::string& out, double* y) {
    // The first line must be nine characters, with "y: " at 0 and the point at 5, as in "y:
    // 42.17%". A draw below 10 fits only with a padding space, as in "y:  5.00%". sscanf then
    // reads the number into y and requires '%' right after it.
    const size_t end        = out.find('\n');
    const std::string first = out.substr(0, end);
    char percent            = 0;
    if (end == std::string::npos || first.size() != 9 || first.compare(0, 3, "y: ") != 0 ||
        first[5] != '.' || std::sscanf(first.c_str(), "y: %lf%c", y, &percent) != 2 ||
        percent != '%')
        return "<no draw line>";
    return out.substr(end + 1);
}

class Book : public testing::Test {
  protected:
    // Tests start as a thinking engine with no misses, since only a thinking search asks the book.
    // TearDown restores the idle state and UCI for the next test.
    void SetUp() override {
        prepare_engine();
        engine_state = STATE_THINKING;
        book_misses  = 0;
    }
    void TearDown() override {
        close_book();
        engine_state  = STATE_IDLE;
        protocol_mode = PROTOCOL_UCI;
    }
};

// Moves from the start position, the published key of the position they reach, and a move
// of that position for a one-entry book.
struct key_case {
    const char* moves;
    uint64_t key;
    const char* book_move;
    int type;
};
// The rows include positions where an en-passant capture exists (after f7f5 and after c2c4) and
// positions after a king move.
const key_case published[] = {
    {"", 0x463b96181691fc9cULL, "e2e4", MOVE_DOUBLE_STEP},
    {"e2e4", 0x823c9b50fd114196ULL, "d7d5", MOVE_DOUBLE_STEP},
    {"e2e4 d7d5", 0x0756b94461c50fb0ULL, "e4e5", MOVE_NORMAL},
    {"e2e4 d7d5 e4e5", 0x662fafb965db29d4ULL, "f7f5", MOVE_DOUBLE_STEP},
    {"e2e4 d7d5 e4e5 f7f5", 0x22a48b5a8e47ff78ULL, "e5f6", MOVE_EN_PASSANT},
    {"e2e4 d7d5 e4e5 f7f5 e1e2", 0x652a607ca3f242c1ULL, "e8f7", MOVE_NORMAL},
    {"e2e4 d7d5 e4e5 f7f5 e1e2 e8f7", 0x00fdd303c946bdd9ULL, "g1f3", MOVE_NORMAL},
    {"a2a4 b7b5 h2h4 b5b4 c2c4", 0x3c8123ea7b067637ULL, "b4c3", MOVE_EN_PASSANT},
    {"a2a4 b7b5 h2h4 b5b4 c2c4 b4c3 a1a3", 0x5c3f9b829b279560ULL, "c3d2", MOVE_NORMAL},
};

} // namespace

// Each row gets a one-entry book whose key must equal polyglot_key. book_think_move must print
// 100% for that move plus "info string Book move", and its record must carry the expected type.
// c.book_move + 2 points at the destination text, "e4" of "e2e4".
TEST_F(Book, PublishedKeysOfOneEntryBooksArePlayed) {
    for (const key_case& c : published) {
        SCOPED_TRACE(c.moves);
        set_up(start_fen, c.moves);
        EXPECT_EQ(polyglot_key(current_fen().c_str()), c.key);
        EXPECT_EQ(open_at(write_book("one", {{c.key, uint16_t(poly_move(c.book_move)), 1, 0}})),
                  "info Opening book loaded.\n");
        move_record best = no_move;
        testing::internal::CaptureStdout();
        ASSERT_EQ(book_think_move(&best), 1);
        const std::string out = testing::internal::GetCapturedStdout();
        double y;
        EXPECT_EQ(after_draw(out, &y),
                  "move=" + std::string(c.book_move) + " weight=100.00%\ninfo string Book move\n");
        EXPECT_EQ(best.from, square_of(c.book_move));
        EXPECT_EQ(best.to, square_of(c.book_move + 2));
        EXPECT_EQ(best.type, c.type);
        EXPECT_EQ(book_misses, 0);
        EXPECT_EQ(search_ply, 0);
    }
}

TEST_F(Book, ManyPositionsInOneSortedBook) {
    // Every published position plus filler keys around them: the look-up finds each one.
    std::vector<book_entry> entries;
    for (const key_case& c : published)
        entries.push_back({c.key, uint16_t(poly_move(c.book_move)), 5, 0});
    for (uint64_t k = 1; k < 300; ++k) entries.push_back({k * 0x00d1b54a32d192edULL, 0x0123, 1, 0});
    // Sorting by key gives the order write_book expects from its caller.
    std::sort(entries.begin(), entries.end(),
              [](const book_entry& a, const book_entry& b) { return a.key < b.key; });
    open_at(write_book("sorted", entries));
    for (const key_case& c : published) {
        SCOPED_TRACE(c.moves);
        set_up(start_fen, c.moves);
        probe_result r = probe();
        EXPECT_EQ(r.move, c.book_move);
    }
    // Keys below the first and above the last entry are misses.
    book_entry e;
    // For a key below or above every entry, find_book_key still returns an index, 0 or the last,
    // with e holding that entry. A hit therefore shows only when e.key equals the key asked for.
    EXPECT_NE(find_book_key(book_file, 0, &e), -1);
    EXPECT_EQ(e.key, entries.front().key);
    EXPECT_EQ(find_book_key(book_file, ~0ULL, &e), int64_t(entries.size() - 1));
    EXPECT_NE(e.key, ~0ULL);
}

TEST_F(Book, WeightsThreeToOneReachBothMovesWithTheirShares) {
    open_at(write_book("31", {{start_key, uint16_t(poly_move("e2e4")), 3, 0},
                              {start_key, uint16_t(poly_move("d2d4")), 1, 0}}));
    // e2e4 with weight 3 and d2d4 with weight 1 print as 75% and 25%. The draw y picks e2e4 below
    // 75, so y = 80.3 would pick d2d4. Seeding srand with 1 to 40 makes the 40 draws repeatable.
    int first = 0, second = 0;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::srand(seed);
        must_load(start_fen);
        probe_result r = probe();
        double y       = -1;
        EXPECT_EQ(after_draw(r.output, &y), "move=e2e4 weight=75.00%\nmove=d2d4 weight=25.00%\n");
        EXPECT_EQ(r.move, y < 75.0 ? "e2e4" : "d2d4") << "y " << y;
        (r.move == "e2e4" ? first : second)++;
    }
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
}

// With weights summing to 0, the first entry in the file, g1f3, is taken, and each weight prints
// as " 0.00%".
TEST_F(Book, ZeroWeightsChooseTheFirstEntry) {
    open_at(write_book("zero", {{start_key, uint16_t(poly_move("g1f3")), 0, 0},
                                {start_key, uint16_t(poly_move("e2e4")), 0, 0}}));
    must_load(start_fen);
    probe_result r = probe();
    EXPECT_EQ(r.move, "g1f3");
    EXPECT_NE(r.output.find("move=g1f3 weight= 0.00%\nmove=e2e4 weight= 0.00%\n"),
              std::string::npos)
        << r.output;
}

TEST_F(Book, PromotionFieldsGiveTheLetterAndUnknownPiecesAreSkipped) {
    const char* fen = "8/4P1k1/8/8/8/8/8/4K3 w - -";
    must_load(fen);
    const uint64_t key  = polyglot_key(current_fen().c_str());
    const unsigned e7e8 = poly_move("e7e8");
    // The three entries share the key and differ only in their promotion bits. The probe must
    // yield e7e8q at 100%, and book_think_move turns it into MOVE_PROMOTE_QUEEN.
    open_at(write_book("promo", {{key, uint16_t(e7e8 | 5u << 12), 9, 0},
                                 {key, uint16_t(e7e8 | 7u << 12), 9, 0},
                                 {key, uint16_t(e7e8 | 4u << 12), 1, 0}}));
    probe_result r = probe();
    EXPECT_EQ(r.move, "e7e8q");
    EXPECT_NE(r.output.find("move=e7e8q weight=100.00%\n"), std::string::npos) << r.output;
    move_record best;
    testing::internal::CaptureStdout();
    ASSERT_EQ(book_think_move(&best), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(best.type, MOVE_PROMOTE_QUEEN);

    // Only unknown pieces: no move, and the position was found (no miss).
    open_at(write_book("promo_bad", {{key, uint16_t(e7e8 | 6u << 12), 1, 0}}));
    // book_misses starts at 2, so its return to 0 shows the key was found even though no move was
    // usable.
    book_misses = 2;
    r           = probe();
    EXPECT_EQ(r.move, "");
    EXPECT_EQ(book_misses, 0);
}

TEST_F(Book, MoreThanOneHundredEntriesGiveNoMove) {
    for (int n : {100, 101}) {
        SCOPED_TRACE(n);
        std::vector<book_entry> entries;
        for (int i = 0; i < n; ++i)
            entries.push_back({start_key, uint16_t(poly_move("e2e4")), 1, 0});
        // The entry with start_key + 1 follows the run of equal keys, so the run ends before the
        // file does. 100 entries still give e2e4; 101 print the limit line instead.
        entries.push_back({start_key + 1, uint16_t(poly_move("d2d4")), 1, 0});
        open_at(write_book("many", entries));
        must_load(start_fen);
        book_misses    = 2;
        probe_result r = probe();
        EXPECT_EQ(book_misses, 0); // not a miss either way
        if (n == 100) {
            EXPECT_EQ(r.move, "e2e4");
        } else {
            EXPECT_EQ(r.move, "");
            EXPECT_EQ(r.output, "Too many moves in this position (max=100)\n");
        }
    }
}

TEST_F(Book, MissesCountUntilTheBookIsNoLongerAsked) {
    open_at(write_book("miss", {{start_key, uint16_t(poly_move("e2e4")), 1, 0}}));
    // After d2d4 the book has no entry, so each think returns 0, prints nothing and adds one miss.
    set_up(start_fen, "d2d4");
    move_record best;
    for (int miss = 1; miss <= 3; ++miss) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(book_think_move(&best), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(book_misses, miss);
    }
    // Three misses: the book is not asked, even where it has a move.
    must_load(start_fen);
    EXPECT_EQ(book_think_move(&best), 0);
    EXPECT_EQ(book_misses, 3);
    // A position set up outside UCI starts counting again.
    protocol_mode = PROTOCOL_XBOARD;
    must_load(start_fen);
    EXPECT_EQ(book_misses, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(book_think_move(&best), 1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("0 0 0 0 Book move\n"),
              std::string::npos);
}

TEST_F(Book, OnlyAThinkingSearchOfANormalShortGameAsks) {
    open_at(write_book("when", {{start_key, uint16_t(poly_move("e2e4")), 1, 0}}));
    must_load(start_fen);
    move_record best;
    // Pondering, analysing and a Fischer random variant all refuse without counting a miss, since
    // book_misses stays 0.
    for (int state : {STATE_PONDERING, STATE_ANALYSING}) {
        engine_state = state;
        EXPECT_EQ(book_think_move(&best), 0);
    }
    engine_state = STATE_THINKING;
    set_variant_name("fischerandom");
    EXPECT_EQ(book_think_move(&best), 0);
    set_variant_name("normal");
    EXPECT_EQ(book_misses, 0);
    // Knights out and back: the start position again after 56 and after 60 plies.
    const std::string shuffle = "g1f3 g8f6 f3g1 f6g8 ";
    std::string moves;
    for (int i = 0; i < 14; ++i) moves += shuffle;
    set_up(start_fen, moves);
    testing::internal::CaptureStdout();
    EXPECT_EQ(book_think_move(&best), 1);
    testing::internal::GetCapturedStdout();
    set_up(start_fen, moves + shuffle);
    ASSERT_EQ(game_history_len, 60);
    EXPECT_EQ(book_think_move(&best), 0);
}

TEST_F(Book, ShortAndMissingFiles) {
    // A 10-byte file holds no entry: it opens, and every probe is a miss.
    std::string path = testing::TempDir() + "tolvane_book_short.bin";
    // Ten bytes are fewer than one 16-byte entry, so the file opens yet holds nothing, and three
    // probes give three misses.
    FILE* f          = std::fopen(path.c_str(), "wb");
    std::fwrite("0123456789", 1, 10, f);
    std::fclose(f);
    EXPECT_EQ(open_at(path), "info Opening book loaded.\n");
    must_load(start_fen);
    for (int miss = 1; miss <= 3; ++miss) {
        EXPECT_EQ(probe().move, "");
        EXPECT_EQ(book_misses, miss);
    }
    // In XBOARD mode a missing file prints a "#" comment line and leaves book_loaded 0 and
    // book_file null.
    protocol_mode = PROTOCOL_XBOARD;
    EXPECT_EQ(open_at(testing::TempDir() + "tolvane_no_such_book.bin"),
              "# Opening book missing.\n");
    EXPECT_EQ(book_loaded, 0);
    EXPECT_EQ(book_file, nullptr);
}

TEST_F(Book, CastlingRewriteOnlyForTheKing) {
    struct castle_case {
        const char* fen;
        const char* book_move;
        const char* text;
        int type;
    };
    // A book move from e1 or e8 to a corner becomes castling only when a king stands there: e1h1
    // turns into e1g1 and e1a1 into e1c1. A rook on e1 or e8 keeps its plain move.
    const castle_case cases[] = {
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1h1", "e1g1", MOVE_CASTLE},
        {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "e1a1", "e1c1", MOVE_CASTLE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8h8", "e8g8", MOVE_CASTLE},
        {"r3k2r/8/8/8/8/8/8/R3K2R b KQkq -", "e8a8", "e8c8", MOVE_CASTLE},
        // A rook on e1 / e8 moving to the corner is an ordinary rook move.
        {"3k4/8/8/8/8/8/K7/4R3 w - -", "e1h1", "e1h1", MOVE_NORMAL},
        {"4r3/k7/8/8/8/8/8/3K4 b - -", "e8a8", "e8a8", MOVE_NORMAL},
    };
    for (const castle_case& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.book_move);
        must_load(c.fen);
        char text[BOOK_TEXT_SIZE];
        // book_move_to_text reads the field against the loaded position, so the same field gives
        // e1g1 with a king on e1 and e1h1 with a rook there.
        ASSERT_EQ(book_move_to_text(text, poly_move(c.book_move)), 1);
        EXPECT_STREQ(text, c.text);
        const uint64_t key = polyglot_key(current_fen().c_str());
        open_at(write_book("castle", {{key, uint16_t(poly_move(c.book_move)), 1, 0}}));
        move_record best = no_move;
        testing::internal::CaptureStdout();
        EXPECT_EQ(book_think_move(&best), 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(best.from, square_of(c.text));
        EXPECT_EQ(best.to, square_of(c.text + 2));
        EXPECT_EQ(best.type, c.type);
    }
}
