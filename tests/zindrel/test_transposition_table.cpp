// Transposition table: replacement, bounds, mate scores, the reserved region and sizes.
#include <gtest/gtest.h>

#include "lmr_table.h"
#include "material_index.h"
#include "test_tables.h"

namespace {

// Builds a record with its score stored at ply 0, so get_score(0) gives the score back unchanged
// for the scores used in these tests.
TTrecord record(uint64_t key, unsigned char date, unsigned char draft, bound_t bound, int score,
                unsigned short move) {
    TTrecord r;
    r.set_key(key);
    r.set_date(date);
    r.set_draft(draft);
    r.set_bound(bound);
    r.set_score(score, 0);
    r.set_move(TTmove(move));
    return r;
}

TEST(TTrecord, FieldsAndMateScores) {
    TTrecord r = record(0x1234, 3, 9, lower_bound, -250, 0x0A1C);
    EXPECT_EQ(r.get_date(), 3);
    EXPECT_EQ(r.get_draft(), 9);
    EXPECT_TRUE(r.is_lowerbound());
    EXPECT_FALSE(r.is_exact_value());
    EXPECT_EQ(r.get_score(0), -250);
    EXPECT_EQ(r.get_move(), TTmove(0x0A1C));
    // The low eight bits of get_value() stay zero with these fields set.
    EXPECT_EQ(r.get_value() & 0xFF, 0u);
    struct Case {
        int score, store_ply, stored, read_ply, read;
    } cases[] = {
        // score        store ply  held          read ply  read back
        {30000 - 10, 4, 30000 - 6, 6, 30000 - 12},
        {-(30000 - 10), 4, -(30000 - 6), 6, -(30000 - 12)},
        {29897, 5, 29897, 9, 29897},
        {-29897, 5, -29897, 9, -29897},
        {29898, 2, 29900, 1, 29899},
        {123, 7, 123, 3, 123},
    };
    // Scores from 29898 up move by the ply: 29990 stored at ply 4 is held as 29994 and read at ply
    // 6 as 29988, and negative scores mirror this, while 29897 and 123 pass through unchanged at
    // any ply.
    for (auto const& c : cases) {
        TTrecord t;
        t.set_score(c.score, c.store_ply);
        EXPECT_EQ(t.get_score(0), c.stored) << c.score;
        EXPECT_EQ(t.get_score(c.read_ply), c.read) << c.score;
    }
}

TEST(TTrecord, MovelessStoreKeepsMove) {
    // Assigning a record with the same key and no move keeps the old move while taking the new
    // draft; a new move replaces the old one, and a different key takes the empty move as it is.
    TTrecord old = record(77, 1, 4, upper_bound, 10, 0x0123);
    old          = record(77, 1, 6, exact_value, 20, 0);
    EXPECT_EQ(old.get_move(), TTmove(0x0123));
    EXPECT_EQ(old.get_draft(), 6);
    old = record(77, 1, 6, exact_value, 20, 0x0456);
    EXPECT_EQ(old.get_move(), TTmove(0x0456));
    old = record(78, 1, 6, exact_value, 20, 0);
    EXPECT_TRUE(old.get_move().nomove());
}

TEST(Bucket, ReplacementRule) {
    struct Slot {
        unsigned char date, draft;
        bound_t bound;
    };
    // By these cases: a later slot whose date differs from the new record's is taken, lowest index
    // first (slot 1 with date 4 before slot 2 with date 3); otherwise slot 0 is the start and a
    // later slot replaces it only with a strictly smaller draft, where an exact or deeper slot 0
    // counts as 102 and later exact slots weigh more than their draft, so ties keep the lower
    // index.
    struct Case {
        const char* what;
        Slot slots[4];
        unsigned char new_date;
        int victim;
    } cases[] = {
        // what                        slot 0          slot 1          slot 2          slot 3 date
        // victim
        {"shallowest non-exact",
         {{5, 7, upper_bound}, {5, 3, exact_value}, {5, 5, lower_bound}, {5, 5, upper_bound}},
         5,
         2},
        {"older date first",
         {{5, 1, upper_bound}, {4, 9, exact_value}, {3, 9, upper_bound}, {5, 0, upper_bound}},
         5,
         1},
        {"exact slot 0 counts 102",
         {{5, 2, exact_value}, {5, 101, upper_bound}, {5, 50, exact_value}, {5, 60, lower_bound}},
         5,
         3},
        {"none smaller: slot 0",
         {{5, 1, upper_bound}, {5, 1, upper_bound}, {5, 9, lower_bound}, {5, 0, exact_value}},
         5,
         0},
        {"deep slot 0 counts 102",
         {{5, 120, upper_bound},
          {5, 103, upper_bound},
          {5, 101, upper_bound},
          {5, 130, upper_bound}},
         5,
         2},
        {"nothing below 102",
         {{5, 120, upper_bound},
          {5, 103, upper_bound},
          {5, 102, upper_bound},
          {5, 130, upper_bound}},
         5,
         0},
    };
    for (Case const& c : cases) {
        Bucket b;
        b.clear();
        for (int i = 0; i < 4; ++i)
            b.slot(i) = record(100 + i, c.slots[i].date, c.slots[i].draft, c.slots[i].bound, 0, 1);
        // Key 999 matches no slot, so a victim must be chosen; only that slot changes.
        b.write(record(999, c.new_date, 1, upper_bound, 0, 2));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.slot(i).get_key(), i == c.victim ? 999u : 100u + i)
                << c.what << " slot " << i;
    }
    Bucket b;
    b.clear();
    b.slot(2) = record(55, 1, 3, upper_bound, 0, 0x0777);
    // A key already in slot 2 is written over slot 2 in place rather than into the empty slot 0,
    // taking the new draft and date and keeping slot 2's move because the new record has none.
    b.write(record(55, 9, 8, exact_value, 5, 0));
    EXPECT_EQ(b.slot(2).get_draft(), 8);
    EXPECT_EQ(b.slot(2).get_move(), TTmove(0x0777));
    EXPECT_EQ(b.slot(0).get_key(), 0u);
    EXPECT_EQ(b.has_date(9), 1);
}

TEST(TranspositionTable, ReadWriteThresholdAndFill) {
    TranspositionTable& tt = shared_tables().transposition_table;
    ASSERT_EQ(tt.bucket_count(), TranspositionTable::initial_count);
    EXPECT_EQ(tt.get_size(), 128u);
    tt.clear();
    uint64_t count = tt.bucket_count();
    // Bucket 0 is never used while the threshold is 0.
    TTrecord zero = record(count * 5, 1, 3, exact_value, 7, 0x0111);
    tt.write(zero);
    TTrecord probe;
    probe.set_key(count * 5);
    EXPECT_FALSE(tt.read(probe));
    TTrecord r = record(count * 5 + 1, 1, 3, exact_value, 7, 0x0111);
    tt.write(r);
    probe.clear();
    probe.set_key(r.get_key());
    // read fills the probe's move from the stored record, so the 0x0222 set here comes back as
    // 0x0111.
    probe.set_move(TTmove(0x0222));
    ASSERT_TRUE(tt.read(probe));
    EXPECT_EQ(probe.get_score(0), 7);
    EXPECT_EQ(probe.get_move(), TTmove(0x0111));
    // Reserved region: buckets up to 93,750 are neither read, written nor cleared.
    tt.set_threshold(6000000);
    // 6,000,000 bytes are 93,750 buckets of 64 bytes, and get_threshold reports that whole number
    // of buckets in bytes.
    EXPECT_EQ(tt.get_threshold(), 93750u * 64);
    // The probe's key lands in bucket 1, now inside the reserved region, so the read fails
    // although the record is still there.
    EXPECT_FALSE(tt.read(probe));
    TTrecord low  = record(93750, 1, 2, upper_bound, 1, 0);
    TTrecord high = record(93751, 1, 2, upper_bound, 1, 0);
    tt.write(low);
    tt.write(high);
    EXPECT_EQ(tt.bucket(93750).slot(0).get_key(), 0u);
    EXPECT_EQ(tt.bucket(93751).slot(0).get_key(), 93751u);
    tt.bucket(2).slot(0) = record(2, 1, 1, upper_bound, 0, 0);
    // clear() skips the reserved buckets, so the record put into bucket 2 by hand survives while
    // bucket 93751 is emptied.
    tt.clear();
    EXPECT_EQ(tt.bucket(2).slot(0).get_key(), 2u);
    EXPECT_EQ(tt.bucket(93751).slot(0).get_key(), 0u);
    tt.set_threshold(0);
    // With the threshold back at 0 the bucket 1 record, kept through clear(), can be read again.
    EXPECT_TRUE(tt.read(probe));
    tt.set_enabled(false);
    EXPECT_FALSE(tt.read(probe));
    tt.set_enabled(true);
    tt.clear();
    tt.bucket(1).clear();
    tt.bucket(2).clear();
    // Empty records count for no date, 0 included (the date a search counter wraps to).
    EXPECT_EQ(tt.hashfull(1), 0);
    EXPECT_EQ(tt.hashfull(0), 0);
    // Four keys that differ by count share bucket i, filling all four slots of the first 1000
    // buckets with date 1 records.
    for (uint64_t i = 0; i < 1000; ++i)
        for (int s = 0; s < 4; ++s)
            tt.bucket(i).slot(s) = record(count * (uint64_t(s) + 1) + i, 1, 0, upper_bound, 0, 0);
    // Only records of the asked date count: the same filled buckets give 1000 for date 1 and 0 for
    // any other date.
    EXPECT_EQ(tt.hashfull(1), 1000);
    EXPECT_EQ(tt.hashfull(2), 0);
    EXPECT_EQ(tt.hashfull(0), 0);
    tt.set_threshold(0);
    tt.clear();
    // The fill wrote bucket 0 as well, and it is cleared by hand here so later tests on the shared
    // table find nothing in it.
    tt.bucket(0).clear();
}

TEST(TranspositionTable, Sizes) {
    struct Case {
        int mb;
        uint64_t buckets;
    } cases[] = {
        // Hash MB      buckets
        {-5, 131072},     {0, 131072},      {1, 131072},
        {6, 131072},      {7, 131072},      {8, 131072},
        {9, 131072},      {16, 262144},     {128, 2097152},
        {1000, 8388608},  {1024, 16777216}, {2047, 16777216},
        {2048, 16777216}, {4096, 16777216}, {2147483647, 16777216},
    };
    // Each bucket is 64 bytes, so a size gives size * 16384 buckets rounded down to a power of
    // two: 1000 MB gives 16,384,000, down to 8,388,608; results are held between 131072 (8 MB) and
    // 16777216 (1024 MB).
    for (Case const& c : cases)
        EXPECT_EQ(TranspositionTable::bucket_count_for(c.mb), c.buckets) << c.mb;
    // Every allowed table holds the reserved 6,000,000 bytes and one bucket more.
    EXPECT_GT(TranspositionTable::min_count, 93750u);
    TranspositionTable tt;
    tt.set_size(128);
    EXPECT_EQ(tt.bucket_count(), 2097152u);
    tt.set_size(6);
    EXPECT_EQ(tt.bucket_count(), 131072u);
    EXPECT_EQ(tt.get_size(), 8u);
    tt.set_size(16);
    EXPECT_EQ(tt.bucket_count(), 262144u);
    tt.write(record(262144 + 3, 1, 1, exact_value, 3, 0));
    TTrecord probe;
    probe.set_key(262144 + 3);
    EXPECT_TRUE(tt.read(probe));
    // Setting the size the table already has keeps its records.
    tt.set_size(16);
    EXPECT_TRUE(tt.read(probe));
}

TEST(LmrTable, Values) {
    LmrTable const& l = shared_tables().lmr_table;
    struct Case {
        int depth;
        unsigned index;
        int value;
    } cases[] = {
        // depth index value
        {0, 0, 1},
        {0, 200, 1},
        {7, 0, 1},
        {1, 255, 1},
        {2, 35, 1},
        {2, 36, 2},
        {2, 152, 3},
        {5, 7, 2},
        {5, 155, 7},
        {10, 28, 6},
        {101, 236, 22},
        // outside the table: held to its last row or column
        {500, 255, 22},
        {-3, 40, 1},
        {101, 100000, 22},
    };
    for (auto const& c : cases)
        EXPECT_EQ(l.value(c.depth, c.index), c.value) << c.depth << " " << c.index;
    // Scanning every depth below 102 and all 256 indices shows 22 is the largest value anywhere,
    // not only at the rows tested.
    int top = 0;
    for (int d = 0; d < 102; ++d)
        for (unsigned i = 0; i < 256; ++i) top = std::max<int>(top, l.value(d, i));
    EXPECT_EQ(top, 22);
    EXPECT_EQ(l.pv_value(0, 5), 0);
    EXPECT_EQ(l.pv_value(10, 28), 5);
}

TEST(Tables, KeyNumbers) {
    Tables const& t = shared_tables();
    EXPECT_EQ(t.piece_keys[1][12], 0xBB6E2924F03912EAULL);  // Random64 entry 76
    EXPECT_EQ(t.piece_keys[14][60], 0x13AE978D09FE5557ULL); // entry 700 (black king e8)
    for (int s = 0; s < 64; ++s) {
        EXPECT_EQ(t.pawn_keys[2][s], 0u);
        EXPECT_EQ(t.piece_keys[0][s], 0u);
        EXPECT_EQ(t.pawn_keys[9][s], t.piece_keys[9][s]);
    }
    EXPECT_EQ(t.side_key, 0xF8D626AAAF278509ULL);
}

TEST(MaterialIndex, Values) {
    // Builds a signature from letters: KQRBNP for White, kqrbnp for Black.
    auto sig = [](std::string const& s) {
        MaterialIndex m;
        const std::string letters = "PNBRQpnbrq";
        const int codes[10]       = {1, 2, 3, 4, 5, 9, 10, 11, 12, 13};
        // K and k are not among the letters and add nothing; str() writes both kings itself, so Kk
        // is the empty signature.
        for (char c : s)
            if (letters.find(c) != std::string::npos) m.add_piece(codes[letters.find(c)]);
        return m;
    };
    struct Case {
        const char* material;
        int value;
    } cases[] = {
        // material                             value
        {"KQRRBBNNPPPPPPPPkqrrbbnnpppppppp", 0},
        {"Kk", 0},
        {"KQk", 1000},
        {"KQkr", 450},
        {"KRkq", -450},
        {"KPk", 115},
        {"KBk", 25},
        {"KBNk", 650},
        {"KBBk", 700},
        {"KNkp", -50},
        {"KNkppp", -65},
        {"KPkn", 50},
        {"KBPkr", 50},
        {"KRkbp", -50},
        {"KRkb", 27},
        {"KRRkrb", 15},
        {"KQRRBBNNPPPPPPPPkqrrbbnnppppppp", 105},
        // more than eight pawns read the last pawn-count entry
        {"KPPPPPPPPPPk", 1105},
    };
    // Values are signed from White's side: mirrored material such as KQkr and KRkq gives 450 and
    // -450.
    for (auto const& c : cases) EXPECT_EQ(sig(c.material).value(), c.value) << c.material;
    EXPECT_EQ(sig("KBNk").str(), "KBNk");
    EXPECT_EQ(MaterialIndex().str(), "Kk");
    MaterialIndex m = sig("KPkr");
    Move capture_promotion(Square(52), Square(59), promo_knight, white_pawn, black_rook);
    unsigned long long before = m.index();
    // The capture promotion takes the black rook off and turns the white pawn into a knight,
    // leaving KNk.
    m.make_move(capture_promotion);
    EXPECT_EQ(m.str(), "KNk");
    // Undoing the same move gives back exactly the index from before it, not just the same string.
    m.unmake_move(capture_promotion);
    EXPECT_EQ(m.index(), before);
}

} // namespace
