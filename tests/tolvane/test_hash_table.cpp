// Transposition table and evaluation cache: sizes, slot choice, mate scores, misses.
#include <gtest/gtest.h>

#include "hash_table.h"
#include "tolvane_test_support.h"

namespace {

// Smallest tables for one test, freed afterwards.
struct small_tables {
    // The smallest size is set before allocating, so each test using this struct gets MIN_HASH_MB
    // tables.
    small_tables() {
        set_hash_size_mb(MIN_HASH_MB);
        alloc_hash_tables();
    }
    // Freeing in the destructor releases the tables even when an ASSERT ends the test early.
    ~small_tables() { free_hash_tables(); }
};

} // namespace

TEST(HashTable, SizesAreClampedAndComputedIn64Bits) {
    struct {
        int64_t asked;
        int64_t used;
    } cases[] = {
        {-5, MIN_HASH_MB},
        {0, MIN_HASH_MB},
        {7, MIN_HASH_MB},
        {8, 8},
        {64, 64},
        {100, 100},
        {int64_t(1) << 40, max_hash_mb()},
    };
    // The rows fix MIN_HASH_MB at 8: 7 is raised to it while 8 is kept; 100 MB gives 100<<16
    // entries and (100/8)<<16 = 12<<16 cache slots, since the division truncates.
    for (auto c : cases) {
        EXPECT_EQ(set_hash_size_mb(c.asked), c.used) << c.asked;
        // The shift is done on uint64_t, so counts for large sizes don't overflow an int.
        EXPECT_EQ(tt_entry_count, uint64_t(c.used) << 16);
        EXPECT_EQ(evalcache_entry_count, uint64_t(c.used / 8) << 16);
    }
    EXPECT_GE(max_hash_mb(), 1024);
    // On 32-bit builds the largest size stays at most 2048 MB.
    if (sizeof(void*) == 4) {
        EXPECT_LE(max_hash_mb(), 2048);
    }
    set_hash_size_mb(64);
    // 64 MB gives 64<<16 = 0x400000 entries and (64/8)<<16 = 0x80000 cache slots.
    EXPECT_EQ(tt_entry_count, 0x400000u);
    EXPECT_EQ(evalcache_entry_count, 0x80000u);
}

TEST(HashTable, WithoutTablesProbesMissAndStoresAreIgnored) {
    // Freeing first makes the store and probe calls below run with no tables at all.
    free_hash_tables();
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/4K3 w - -");
    // This store must be ignored; the probe below reports insufficient because nothing was kept.
    tt_store(10, TT_EXACT, {0, 60, 61, 1}, 50);
    evalcache_store(12);
    int depth, flag, score, sufficient;
    move_record move;
    tt_probe(1, depth, flag, move, score, sufficient);
    EXPECT_EQ(sufficient, 0);
    EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
}

TEST(HashTable, UnsetCountsFallBackToTheSmallestTable) {
    // Zero counts make alloc_hash_tables fall back to the smallest size, shown by the counts it
    // leaves behind.
    tt_entry_count        = 0;
    evalcache_entry_count = 0;
    alloc_hash_tables();
    EXPECT_EQ(tt_entry_count, uint64_t(MIN_HASH_MB) << 16);
    EXPECT_EQ(evalcache_entry_count, uint64_t(MIN_HASH_MB / 8) << 16);
    free_hash_tables();
}

TEST(HashTable, DeeperEntryKeptAndFound) {
    small_tables tables;
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/R3K3 w Q -");
    // Both stores are for the same position; the entry of depth 10 stays and the later one of
    // depth 6 does not replace it.
    tt_store(10, TT_LOWER, {0, 56, 0, 1}, 120);
    tt_store(6, TT_UPPER, {0, 60, 52, 1}, -30);
    int depth, flag, score, sufficient;
    move_record move;
    // Depth 8 needs no more than the stored 10, so the probe is sufficient; at 12 it is not, yet
    // the stored depth is still returned.
    tt_probe(8, depth, flag, move, score, sufficient);
    EXPECT_EQ(sufficient, 1);
    EXPECT_EQ(depth, 10);
    EXPECT_EQ(flag, TT_LOWER);
    EXPECT_EQ(score, 120);
    EXPECT_EQ(move.from, 56);
    EXPECT_EQ(move.to, 0);
    EXPECT_EQ(move.type, 1);
    tt_probe(12, depth, flag, move, score, sufficient);
    EXPECT_EQ(sufficient, 0);
    EXPECT_EQ(depth, 10);
}

TEST(HashTable, MateScoresAreStoredRelativeToTheNode) {
    small_tables tables;
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/R3K3 w Q -");
    int depth, flag, score, sufficient;
    move_record move;
    search_ply = 3;
    // A mate score stored at ply 3 and read at ply 5 loses two: 9990 reads as 9988, and -9990 as
    // -9988, so the distance is kept relative to the node.
    tt_store(4, TT_EXACT, no_move, 9990);
    search_ply = 5;
    tt_probe(4, depth, flag, move, score, sufficient);
    EXPECT_EQ(score, 9988);
    search_ply = 3;
    tt_store(4, TT_EXACT, no_move, -9990);
    search_ply = 5;
    tt_probe(4, depth, flag, move, score, sufficient);
    EXPECT_EQ(score, -9988);
    search_ply = 0;
}

TEST(HashTable, MissingKeyAndEvaluationCache) {
    small_tables tables;
    prepare_engine();
    must_load("4k3/8/8/8/8/8/8/R3K3 w Q -");
    int depth, flag, score, sufficient;
    move_record move;
    tt_probe(1, depth, flag, move, score, sufficient);
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(same_move(move, no_move));
    // A miss leaves depth and flag 0, no move, and 32767 as the score.
    EXPECT_EQ(score, 32767);
    EXPECT_EQ(sufficient, 0);
    EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
    evalcache_store(-42);
    EXPECT_EQ(evalcache_probe(), -42);
    // Only the side to move differs, which changes hash_key, so the cache misses.
    must_load("4k3/8/8/8/8/8/8/R3K3 b Q -");
    EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
    // After clearing, even the position stored above misses.
    clear_hash_tables();
    must_load("4k3/8/8/8/8/8/8/R3K3 w Q -");
    EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
}

// The cache slot is the key modulo the slot count, for counts that are powers of two (64 MB:
// 2^19 slots) and for counts that are not (24 MB: 3 x 2^16 slots).
TEST(HashTable, EvaluationCacheSlotIsTheKeyModuloTheCount) {
    for (int mb : {64, 24}) {
        SCOPED_TRACE(mb);
        set_hash_size_mb(mb);
        alloc_hash_tables();
        // 24 MB gives 3 × 2^16 slots, not a power of two, so taking low key bits would not match
        // the modulo.
        const uint64_t count = evalcache_entry_count, key = 0x1234567890001234ull;
        hash_key = key;
        evalcache_store(7);
        // Adding count to the key leaves the key modulo count unchanged.
        hash_key = key + count; // the same slot
        EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
        evalcache_store(8);
        hash_key = key;
        // The slot now holds the later key, so the first key misses although it maps to the same
        // slot.
        EXPECT_EQ(evalcache_probe(), EVALCACHE_MISS);
        hash_key = key + count;
        EXPECT_EQ(evalcache_probe(), 8);
        hash_key = key + 1; // the next slot, untouched
        evalcache_store(9);
        hash_key = key + count;
        EXPECT_EQ(evalcache_probe(), 8);
        free_hash_tables();
    }
}
