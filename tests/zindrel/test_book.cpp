// Opening book: record layout, look-up by bisection, the weighted choice and move translation.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "book.h"
#include "chess_position.h"
#include "hasher.h"
#include "tables.h"

namespace {

// One Tables object per process, built on first use.
Tables& tables() {
    static Tables t;
    return t;
}

struct Entry {
    uint64_t key;
    uint16_t move;
    uint16_t weight;
};

// Writes the entries as a book file (plus extra bytes) and returns its path.
std::string write_book(std::string const& name, std::vector<Entry> const& entries,
                       int extra_bytes = 0) {
    std::string path = testing::TempDir() + name;
    // The stream closes when f goes out of scope at return, so the bytes are written before the
    // caller opens the path.
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    for (Entry const& e : entries) {
        Book_record r;
        r.set_key(e.key);
        r.set_move(BKmove(e.move));
        r.set_weight(e.weight);
        r.set_learn(0);
        // Each record is exactly 16 bytes: key, move, weight and learn value.
        f.write(reinterpret_cast<char const*>(r.bytes()), 16);
    }
    for (int i = 0; i < extra_bytes; ++i) f.put('\x7f');
    return path;
}

// to fills bits 0 to 5, from fills bits 6 to 11 and the promotion starts at bit 12. code(12, 28)
// is 12 * 64 + 28 = 796, the bytes 0x03 0x1C the layout test expects.
uint16_t code(int from, int to, int promo = 0) {
    return static_cast<uint16_t>((promo << 12) | (from << 6) | to);
}

// This is the hash the Hasher gives the start position, as KeyOfTheStartPosition checks.
constexpr uint64_t start_key = 0x463b96181691fc9cULL;

} // namespace

TEST(Book, RecordFieldsAreBigEndian) {
    Book_record r;
    r.set_key(0x0102030405060708ULL);
    r.set_move(BKmove(code(12, 28)));
    r.set_weight(0x1234);
    r.set_learn(0xA1B2C3D4u);
    unsigned char const want[16] = {1,    2,    3,    4,    5,    6,    7,    8,
                                    0x03, 0x1C, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(r.bytes()[i], want[i]) << i;
    EXPECT_EQ(r.get_key(), 0x0102030405060708ULL);
    EXPECT_EQ(r.get_move(), code(12, 28));
    EXPECT_EQ(r.get_weight(), 0x1234);
    EXPECT_EQ(r.get_learn(), 0xA1B2C3D4u);
    Book_record s;
    s.set_key(0x0102030405060709ULL);
    EXPECT_TRUE(r < s);
    EXPECT_TRUE(s > r);
    EXPECT_FALSE(r == s);
}

// A draw walks the cumulative weights. With {3, 1}, draws 0 to 2 pick the first record and 3 picks
// the second; zero-weight records are never picked.
TEST(Book, WeightedChoiceReachesEveryEntryInProportion) {
    // (weights, draws 0..sum-1 -> index of the chosen record)
    struct Case {
        std::vector<uint16_t> weights;
        std::vector<int> chosen;
    } cases[] = {
        {{3, 1}, {0, 0, 0, 1}},
        {{1, 3}, {0, 1, 1, 1}},
        {{0, 2, 0, 1}, {1, 1, 3}},
        {{5}, {0, 0, 0, 0, 0}},
    };
    for (Case const& c : cases) {
        // Records for the neighbouring keys surround the run, so a look-up that strays outside its
        // key returns their moves and fails.
        std::vector<Entry> entries = {{start_key - 1, code(1, 2), 7}};
        for (size_t i = 0; i < c.weights.size(); ++i)
            entries.push_back({start_key, code(8 + int(i), 16 + int(i)), c.weights[i]});
        entries.push_back({start_key + 1, code(3, 4), 7});
        Book book(write_book("weights.bin", entries));
        // chosen holds as many draws as the weights sum to, so adding a multiple of its size tests
        // the wrap-around.
        for (size_t r = 0; r < c.chosen.size(); ++r) {
            uint16_t want = code(8 + c.chosen[r], 16 + c.chosen[r]);
            EXPECT_EQ(book.get_move(start_key, uint32_t(r)), want) << r;
            // Draws beyond the sum wrap around, large ones too.
            EXPECT_EQ(book.get_move(start_key, uint32_t(r + c.chosen.size() * 1000003u)), want);
        }
    }
}

TEST(Book, NothingToOffer) {
    // All-zero weights, an empty file and a file without the key each give move 0.
    Book zero(write_book("zero.bin", {{start_key, code(12, 28), 0}, {start_key, code(11, 27), 0}}));
    EXPECT_EQ(zero.get_move(start_key, 5), 0);
    Book empty(write_book("empty.bin", {}));
    EXPECT_EQ(empty.get_move(start_key, 0), 0);
    Book other(write_book("other.bin", {{5, code(12, 28), 1}}));
    EXPECT_EQ(other.get_move(start_key, 0), 0);
    Book missing;
    missing.set_name(testing::TempDir() + "no-such-book.bin");
    // A missing file makes open throw, and the book still answers 0 afterwards.
    EXPECT_THROW(missing.open(), std::logic_error);
    EXPECT_EQ(missing.get_move(start_key, 0), 0);
}

TEST(Book, OnlyWholeRecordsAreRead) {
    // 40 bytes: two records and 8 stray bytes, whose key would match 0x7f7f...
    Book book(write_book("tail.bin", {{1, code(1, 2), 1}, {2, code(2, 3), 1}}, 8));
    EXPECT_EQ(book.get_move(2, 0), code(2, 3));
    // The stray tail is not read as a record, so its key finds nothing.
    EXPECT_EQ(book.get_move(0x7f7f7f7f7f7f7f7fULL, 0), 0);
}

TEST(Book, BisectionFindsEveryKeyOfALargeBook) {
    std::vector<Entry> entries;
    // k * 7919 grows with k, so the file is sorted. Key k gets k % 3 + 1 records of weight 1, and
    // draw r picks record r.
    for (uint64_t k = 1; k <= 1000; ++k)
        for (int n = 0; n < int(k % 3) + 1; ++n) entries.push_back({k * 7919, code(n, 63 - n), 1});
    Book book(write_book("large.bin", entries));
    for (uint64_t k = 1; k <= 1000; ++k) {
        int n = int(k % 3) + 1;
        for (int r = 0; r < n; ++r)
            EXPECT_EQ(book.get_move(k * 7919, uint32_t(r)), code(r, 63 - r));
        // k * 7919 + 1 lies between stored keys, so no move must be found.
        EXPECT_EQ(book.get_move(k * 7919 + 1, 0), 0);
    }
}

TEST(Book, MovesOfThePosition) {
    ChessPosition p(tables());
    // (FEN, book code, move text, move kind)
    struct Case {
        const char* fen;
        uint16_t code;
        const char* text;
        move_t kind;
    } cases[] = {
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", code(49, 57, 4), "b7b8q", promo_queen},
        {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", code(49, 57, 1), "b7b8n", promo_knight},
        {"4k3/8/8/8/8/8/8/4K2R w K - 0 1", code(4, 7), "e1g1", castling},
        {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", code(60, 56), "e8c8", castling},
        {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", code(12, 28), "e2e4",
         normal_move},
    };
    for (Case const& c : cases) {
        p.fen(c.fen);
        // Calling a BKmove with the position gives the Move. Castling codes hold the king and rook
        // squares, so e1 to h1 prints e1g1.
        Move m = BKmove(c.code)(p);
        EXPECT_EQ(m.algebraic(false), c.text) << c.fen;
        EXPECT_EQ(m.code(), c.kind) << c.fen;
        EXPECT_EQ(BKmove(m).dump(), c.code) << c.fen;
    }
    EXPECT_EQ(BKmove(uint16_t(0))(p).word(), 0u);
    // Code 0 gives an empty move word, but a default Move does not dump as 0.
    EXPECT_EQ(BKmove(Move()).dump(), 0x1040);
}

TEST(Book, KeyOfTheStartPosition) {
    ChessPosition p(tables());
    p.newgame();
    Hasher<1> h(tables());
    h.init(&p);
    EXPECT_EQ(h.hash(), start_key);
}
