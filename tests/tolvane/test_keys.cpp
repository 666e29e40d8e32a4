// Random generator and Zobrist keys.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "hash_keys.h"
#include "tolvane_test_support.h"

TEST(Keys, FirstDrawIsTheSumOfSeedWords) {
    prepare_engine(); // the process's first draws fill the piece keys from index 0
    // Seed words 54, 23 (high half) and 53, 22 (low half).
    uint64_t high = static_cast<uint32_t>(0x4ED8AA4Au + 0x5CB0A9DCu);
    uint64_t low  = static_cast<uint32_t>(0x391C0CB3u + 0x4A7484AAu);
    EXPECT_EQ(zobrist_keys.piece[0][0][0], high << 32 | low);
}

TEST(Keys, AllKeysDistinctAndNonZero) {
    prepare_engine();
    std::set<uint64_t> keys;
    // Treats the whole key set as one run of uint64_t values starting at the first piece key, with
    // n derived from its size.
    const uint64_t* all = &zobrist_keys.piece[0][0][0];
    size_t n            = sizeof zobrist_keys / sizeof(uint64_t);
    EXPECT_EQ(n, 850u);
    for (size_t i = 0; i < n; ++i) {
        EXPECT_NE(all[i], 0u);
        keys.insert(all[i]);
    }
    // A duplicate would make the set smaller than n.
    EXPECT_EQ(keys.size(), n);
}

TEST(Keys, RedrawingDrawsNewKeysAndRecomputesThePositionKey) {
    prepare_engine();
    must_load("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3");
    zobrist_key_set saved = zobrist_keys;
    uint64_t old_key      = hash_key;
    // init_zobrist draws new values from the generator, so the key set differs, and hash_key is
    // recomputed for the loaded position.
    init_zobrist();
    EXPECT_NE(std::memcmp(&saved, &zobrist_keys, sizeof saved), 0);
    EXPECT_NE(hash_key, old_key);
    EXPECT_EQ(hash_key, position_key());
    zobrist_keys = saved; // later tests keep the first keys
    // Restoring the keys alone would leave hash_key from the discarded set; compute_hash_key
    // rebuilds it.
    compute_hash_key();
}

TEST(Keys, SideEnPassantAndRightsChangeTheKey) {
    prepare_engine();
    const char* fens[] = {
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq d6", "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQkq -",
        "r3k2r/8/8/3pP3/8/8/8/R3K2R w KQk d6",  "r3k2r/8/8/3pP3/8/8/8/R3K2R w - d6",
        "r3k2r/8/8/3pP3/8/8/8/R3K2R b KQkq -",
    };
    std::set<uint64_t> keys;
    for (const char* fen : fens) {
        must_load(fen);
        keys.insert(hash_key);
    }
    // Each later text differs from the first in one field (en passant, rights, rights, side and en
    // passant), so five distinct keys are required.
    EXPECT_EQ(keys.size(), 5u);
}
