// Transposition table and evaluation cache.
#include "hash_table.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

// Four 16-byte entries make a 64-byte bucket, which the 2 MB alignment places on one cache line.
static_assert(sizeof(tt_entry) == 16, "transposition entries are 16 bytes");
static_assert(sizeof(evalcache_entry) == 16, "evaluation-cache entries are 16 bytes");

tt_entry* tt_table               = nullptr;
evalcache_entry* evalcache_table = nullptr;
uint64_t tt_entry_count          = 0;
uint64_t evalcache_entry_count   = 0;
uint64_t evalcache_slots         = 0;
bool evalcache_masked            = false;

namespace {

// A score above 9799 in absolute value is a mate, so it is shifted by search_ply when stored and
// when probed.
constexpr int MATE_BOUND = 9799; // scores beyond are mate distances

// Count of 16-byte entries in mb megabytes.
uint64_t entries_for_mb(int64_t mb) {
    // mb * 2^20 / 16; for example 16 MB gives 1,048,576 entries.
    return (static_cast<uint64_t>(mb) << 20) >> 4;
}

uint32_t key_low() {
    return static_cast<uint32_t>(hash_key);
}
uint32_t key_high() {
    return static_cast<uint32_t>(hash_key >> 32);
}

// A table of size bytes on a 2 MB boundary (so buckets of four entries lie on cache lines), in
// large pages where the system offers them; null when out of memory.
void* alloc_table(size_t size) {
    const size_t large_page = size_t(1) << 21;
    void* table             = nullptr;
    if (posix_memalign(&table, large_page, size) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    madvise(table, size, MADV_HUGEPAGE); // a hint; refused, the table keeps small pages
#endif
    return table;
}

} // namespace

int max_hash_mb() {
    // Both tables together (9/8 of the size) within half of the address space; the index
    // uses the low key word, so at most 2^32 entries.
    uint64_t space = static_cast<uint64_t>(SIZE_MAX) / 2 + 1;
    // On a 64-bit build, 2^63 / 2^20 * 8 / 9 is far above the cap, so the result is 65536 MB,
    // which is 2^32 entries; on a 32-bit build it is 2048 * 8 / 9 = 1820 MB.
    uint64_t mb    = space / (1u << 20) * 8 / 9;
    if (mb > 65536) mb = 65536;
    return static_cast<int>(mb);
}

int set_hash_size_mb(int64_t mb) {
    if (mb < MIN_HASH_MB) mb = MIN_HASH_MB;
    if (mb > max_hash_mb()) mb = max_hash_mb();
    tt_entry_count        = entries_for_mb(mb);
    // The evaluation cache gets an eighth of the size by integer division; for example 64 MB gives
    // 4,194,304 table entries and 8 MB, or 524,288 entries, of cache.
    evalcache_entry_count = entries_for_mb(mb / 8);
    return static_cast<int>(mb);
}

void alloc_hash_tables() {
    free_hash_tables();
    // Sizes that give no bucket fall back to the smallest table.
    if (tt_entry_count < 4 || evalcache_entry_count < 1 ||
        tt_entry_count > entries_for_mb(max_hash_mb()) ||
        evalcache_entry_count > entries_for_mb(max_hash_mb()))
        set_hash_size_mb(MIN_HASH_MB);
    // Rounding down to a multiple of four keeps i^1, i^2 and i^3 of any index inside the table.
    tt_entry_count &= ~static_cast<uint64_t>(3); // whole buckets
    tt_table =
        static_cast<tt_entry*>(alloc_table(static_cast<size_t>(tt_entry_count * sizeof(tt_entry))));
    evalcache_table = static_cast<evalcache_entry*>(
        alloc_table(static_cast<size_t>(evalcache_entry_count * sizeof(evalcache_entry))));
    // Either allocation failing ends the program after the message, so no caller ever sees a null
    // table after this function.
    if (!tt_table || !evalcache_table) {
        std::printf("# Out of memory allocating hash or evalcache.\n");
        std::fflush(stdout);
        std::exit(1);
    }
    evalcache_slots  = evalcache_entry_count;
    // x & (x - 1) is 0 only for a power of two; for example 8 & 7 = 0, while 12 & 11 = 8.
    evalcache_masked = (evalcache_slots & (evalcache_slots - 1)) == 0;
    clear_hash_tables();
}

void free_hash_tables() {
    std::free(tt_table);
    std::free(evalcache_table);
    tt_table        = nullptr;
    evalcache_table = nullptr;
    evalcache_slots = 0;
}

void clear_hash_tables() {
    if (tt_table) std::memset(tt_table, 0, static_cast<size_t>(tt_entry_count * sizeof(tt_entry)));
    if (evalcache_table)
        std::memset(evalcache_table, 0,
                    static_cast<size_t>(evalcache_entry_count * sizeof(evalcache_entry)));
}

void tt_store(int depth, int flag, move_record move, int score) {
    if (!tt_table) return;
    // Mate scores are stored relative to this node: 9990 found at ply 4 is stored as 9994, and a
    // probe at ply 6 returns 9988.
    if (score > MATE_BOUND)
        score += search_ply;
    else if (score < -MATE_BOUND)
        score -= search_ply;
    uint32_t low = key_low(), high = key_high();
    uint64_t i = low & (tt_entry_count - 1);
    auto same  = [&](uint64_t slot) {
        return tt_table[slot].key_low == low && tt_table[slot].key_high == high;
    };
    uint64_t slot = i;
    // The slot is i by default; it moves to i^1 only when i holds this position deeper, to i^2
    // when i^1 also holds it more than 8 plies deeper, and to i^3 when i^2 holds it too and i^3 is
    // shallower than i^2. For example, storing depth 5 over a depth-9 entry at i writes to i^1.
    if (same(i) && tt_table[i].depth > depth) {
        slot = i ^ 1;
        if (same(i ^ 1) && tt_table[i ^ 1].depth - 8 > depth) {
            slot = i ^ 2;
            if (same(i ^ 2) && tt_table[i ^ 3].depth < tt_table[i ^ 2].depth) slot = i ^ 3;
        }
    }
    tt_entry& e = tt_table[slot];
    e.key_low   = low;
    e.key_high  = high;
    e.score     = static_cast<int16_t>(score);
    e.depth     = static_cast<int16_t>(depth);
    e.flag      = static_cast<uint8_t>(flag);
    e.from      = static_cast<uint8_t>(move.from);
    e.to        = static_cast<uint8_t>(move.to);
    e.type      = static_cast<uint8_t>(move.type);
}

void tt_probe(int depth, int& stored_depth, int& flag, move_record& move, int& score,
              int& sufficient) {
    stored_depth = 0;
    flag         = 0;
    move         = no_move;
    // These defaults stand when no entry matches: score 32767, move no_move and sufficient 0.
    score        = 32767;
    sufficient   = 0;
    if (!tt_table) return;
    uint32_t low = key_low(), high = key_high();
    uint64_t i                = low & (tt_entry_count - 1);
    static const int order[4] = {3, 2, 1, 0};
    // The scan runs from i^3 down to i and keeps only a matching entry deeper than the best found
    // so far; it returns at the first entry whose depth reaches the requested depth, with
    // sufficient set.
    for (int x : order) {
        const tt_entry& e = tt_table[i ^ static_cast<uint64_t>(x)];
        if (e.key_low != low || e.key_high != high || e.depth <= stored_depth) continue;
        stored_depth = e.depth;
        flag         = e.flag;
        // The move is rebuilt from its stored from, to and type, with its first field set to 0.
        move         = {0, e.from, e.to, e.type};
        score        = e.score;
        if (score > MATE_BOUND)
            score -= search_ply;
        else if (score < -MATE_BOUND)
            score += search_ply;
        if (e.depth >= depth) {
            sufficient = 1;
            return;
        }
    }
}

void evalcache_store(int value) {
    if (!evalcache_table) return;
    // The store overwrites whatever entry the index selects, without regard to its contents.
    evalcache_entry& e = evalcache_table[evalcache_index(hash_key)];
    e.key_low          = key_low();
    e.key_high         = key_high();
    e.value            = value;
}

int evalcache_probe() {
    if (!evalcache_table) return EVALCACHE_MISS;
    const evalcache_entry& e = evalcache_table[evalcache_index(hash_key)];
    // Both halves of the key must match; anything else reports EVALCACHE_MISS.
    return (e.key_low == key_low() && e.key_high == key_high()) ? e.value : EVALCACHE_MISS;
}
