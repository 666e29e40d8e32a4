// Block caches (distance-to-mate codes and win/draw/loss values), block-offset tables,
// block fetch and statistics.
#include "cache.h"

#include "catalogue.h"
#include "decode.h"
#include "probe.h"

#include <cstdlib>
#include <cstring>

// One offset table per endgame, indexed by endgame id; gtb_load_block_offsets fills an entry and
// gtb_offsets_free empties them all.
gtb_block_offsets gtb_offsets[GTB_ENDGAMES];
// Running counters updated by the block fetch functions; gtb_stats_clear zeroes every field except
// bytes_read.
gtb_stats gtb_counters;

namespace {

// One cached block; id -1 when the node holds nothing valid.
struct cache_node {
    // Endgame id of the cached block, or -1 from cache_empty or cache_take until gtb_dtm_block_get
    // or gtb_wdl_fill_from_dtm fills the node.
    int id;
    int side;
    uint32_t first; // first index of the block, a multiple of GTB_BLOCK_ENTRIES
    // Points at this node's own slot in the cache's single allocation; cache_allocate sets it once
    // and list moves never change it.
    uint8_t* values;
    // Links of the recency list: the head is the most recently used block and the tail the least.
    cache_node* prev;
    cache_node* next;
};

// A most-recently-used list of blocks over one allocation of value memory.
struct block_cache {
    // Nonzero only after a successful cache_allocate; cache_find answers no while it is 0.
    int on;
    uint32_t blocks;
    size_t block_bytes; // 32768 for DTM codes, 4096 for 2-bit WDL values
    // One allocation of blocks * block_bytes bytes, shared out among the nodes.
    uint8_t* memory;
    // Node array of blocks entries; node i owns slot i of memory.
    cache_node* nodes;
    cache_node* head;
    cache_node* tail;
    // Nodes handed out so far: nodes[0..used) are on the list and the rest are untouched, so
    // cache_take uses them in order before it evicts the tail.
    uint32_t used;
};

// Both caches start off with no memory and are sized by gtb_cache_start; DTM keeps 2 bytes per
// entry, WDL packs 4 entries into each byte.
block_cache dtm_cache = {0, 0, 2 * GTB_BLOCK_ENTRIES, nullptr, nullptr, nullptr, nullptr, 0};
block_cache wdl_cache = {0, 0, GTB_BLOCK_ENTRIES / 4, nullptr, nullptr, nullptr, nullptr, 0};

// Shared static buffers: block_in receives the stored block and block_out the decoded bytes, so
// each fetch overwrites the previous one's data.
uint8_t block_in[GTB_BLOCK_BUFFER];
uint8_t block_out[GTB_BLOCK_BUFFER];

// Returns the cache to its off state; free of null does nothing, so this also serves as the first
// step of every allocation.
void cache_free(block_cache& c) {
    free(c.memory);
    free(c.nodes);
    c.memory = nullptr;
    c.nodes  = nullptr;
    c.on     = 0;
    c.blocks = 0;
    c.head = c.tail = nullptr;
    c.used          = 0;
}

void cache_empty(block_cache& c) {
    // The c.nodes test makes this do nothing on a cache that was never allocated, as
    // gtb_cache_clear may call it on one.
    for (uint32_t i = 0; i < c.blocks && c.nodes; i++) {
        c.nodes[i].id   = -1;
        c.nodes[i].prev = c.nodes[i].next = nullptr;
    }
    // With used back at 0, cache_take hands out nodes[0] first again.
    c.head = c.tail = nullptr;
    c.used          = 0;
}

// Allocates blocks blocks; the cache stays off when blocks is 0 or memory is short.
void cache_allocate(block_cache& c, uint64_t blocks) {
    cache_free(c);
    // Rejects a count whose byte total would overflow size_t or that does not fit the uint32_t
    // block counter; the cache then stays off.
    if (blocks == 0 || blocks > SIZE_MAX / c.block_bytes || blocks > UINT32_MAX) return;
    c.memory = static_cast<uint8_t*>(malloc((size_t)blocks * c.block_bytes));
    c.nodes  = static_cast<cache_node*>(malloc((size_t)blocks * sizeof(cache_node)));
    // Either allocation failing releases both, so a cache is never left half built.
    if (!c.memory || !c.nodes) {
        cache_free(c);
        return;
    }
    c.blocks = (uint32_t)blocks;
    // Node i owns bytes [i*block_bytes, (i+1)*block_bytes); for example, DTM node 3 starts at byte
    // 98304.
    for (uint32_t i = 0; i < c.blocks; i++) c.nodes[i].values = c.memory + i * c.block_bytes;
    cache_empty(c);
    // on is set last, after every node has been emptied.
    c.on = 1;
}

// Detaches n, moving head or tail when n sits at an end of the list.
void unlink(block_cache& c, cache_node* n) {
    if (n->prev)
        n->prev->next = n->next;
    else
        c.head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        c.tail = n->prev;
    n->prev = n->next = nullptr;
}

// Inserts n as most recent; on an empty list it also becomes the tail.
void push_front(block_cache& c, cache_node* n) {
    n->prev = nullptr;
    n->next = c.head;
    if (c.head) c.head->prev = n;
    c.head = n;
    if (!c.tail) c.tail = n;
}

// Walks the list for the block of (id, side, index), counting compared nodes; a hit moves
// to the head.
cache_node* cache_find(block_cache& c, int id, int side, uint32_t index, uint64_t* compared) {
    // A disabled or empty cache answers no without counting any comparisons.
    if (!c.on || c.used == 0) return nullptr;
    // Rounds down to the block start: index 40000 gives first 32768.
    uint32_t first = index - index % GTB_BLOCK_ENTRIES;
    // Linear scan from the most recent block; each visited node adds one to *compared, so a miss
    // costs used comparisons.
    for (cache_node* n = c.head; n; n = n->next) {
        (*compared)++;
        if (n->id == id && n->side == side && n->first == first) {
            // Moving a hit to the head keeps the tail the least recently used block, which is the
            // one cache_take evicts.
            if (n != c.head) {
                unlink(c, n);
                push_front(c, n);
            }
            return n;
        }
    }
    return nullptr;
}

// Picks the node to fill, puts it at the head and makes it invalid.
cache_node* cache_take(block_cache& c) {
    cache_node* n;
    // First use: nodes[0] becomes the whole list.
    if (c.used == 0) {
        n       = &c.nodes[0];
        c.used  = 1;
        n->prev = n->next = nullptr;
        c.head = c.tail = n;
    } else if (c.head->id == -1) {
        n = c.head;
    } else if (c.used < c.blocks) {
        n = &c.nodes[c.used++];
        push_front(c, n);
    } else {
        // Full cache: the least recently used tail is evicted and moved to the head.
        n = c.tail;
        if (n != c.head) {
            unlink(c, n);
            push_front(c, n);
        }
    }
    // The node stays invalid until the caller writes its values and sets id, side and first, so a
    // failed fill is never found.
    n->id = -1;
    return n;
}

// Reads the 16-bit code with memcpy in host byte order, the same order gtb_dtm_block_get writes
// it, avoiding an aligned load.
inline uint16_t dtm_value(const cache_node* n, uint32_t index) {
    uint16_t v;
    memcpy(&v, n->values + 2 * (index % GTB_BLOCK_ENTRIES), 2);
    return v;
}

// Reads and decodes block 'first' of (id, side) into block_out; n bytes expected.
int read_block(int id, int side, uint32_t first, uint32_t n, uint64_t* bytes) {
    gtb_endgame& e = gtb_endgames[id];
    // The uncompressed layout holds one byte per position: side 0's max_index bytes, then side
    // 1's. With max_index 100000, side 1 and first 16384 read from byte 116384.
    if (gtb_uncompressed) {
        uint64_t pos = (uint64_t)side * e.max_index + first;
        if (!gtb_seek(e.file, pos) || fread(block_out, 1, n, e.file) != n) return 0;
        *bytes = n;
        return 1;
    }
    const gtb_block_offsets& t = gtb_offsets[id];
    // Block number across both sides, with side 1's blocks after side 0's: max_index 100000 gives
    // 7 blocks per side, so side 1 and first 16384 give k = 8.
    uint64_t k = first / GTB_BLOCK_ENTRIES + (uint64_t)side * gtb_blocks_per_side(e.max_index);
    // The entry k+1 must exist because a block ends where the next offset begins.
    if (!t.offsets || k + 1 >= t.count) return 0;
    uint64_t start = t.base + t.offsets[k], end = t.base + t.offsets[k + 1];
    // Rejects blocks shorter than two bytes and blocks larger than block_in.
    if (end < start + 2 || end - start > GTB_BLOCK_BUFFER) return 0;
    size_t size = (size_t)(end - start);
    if (!gtb_seek(e.file, start) || fread(block_in, 1, size, e.file) != size) return 0;
    size_t got;
    // The first stored byte is skipped; the decoder gets the remaining size-1 bytes and must
    // produce exactly n.
    if (!gtb_decode_block(size - 1, block_in + 1, n, block_out, &got)) return 0;
    *bytes = size;
    return 1;
}

} // namespace

int gtb_load_block_offsets(int id) {
    gtb_block_offsets& t = gtb_offsets[id];
    // Uncompressed files and an already loaded table need no loading, and both count as success.
    if (gtb_uncompressed || t.offsets) return 1;
    FILE* f = gtb_endgames[id].file;
    // The header's GTB_HEADER_WORDS little-endian words are read first, and the offsets follow
    // them directly.
    if (!f || !gtb_seek(f, 0)) return 0;
    uint32_t header[GTB_HEADER_WORDS];
    for (uint32_t& w : header)
        if (!gtb_read_u32(f, &w)) return 0;
    uint32_t blocks = gtb_blocks_per_side(gtb_endgames[id].max_index);
    // One offset per block of both sides plus one closing offset; 7 blocks per side give 15.
    uint32_t count  = 2 * blocks + 1;
    // header[8] must equal the byte where the table ends, 40 + 4*15 = 100 in that case, so a table
    // of any other length is rejected.
    if (header[8] != GTB_HEADER_BYTES + 4 * count) return 0;
    uint32_t* offsets = static_cast<uint32_t*>(malloc(sizeof(uint32_t) * count));
    if (!offsets) return 0;
    for (uint32_t i = 0; i < count; i++) {
        // Each offset must lie at or past the table's end and no offset may be below the one
        // before it, so end - start is never negative for any block.
        if (!gtb_read_u32(f, &offsets[i]) || offsets[i] < header[8] ||
            (i > 0 && offsets[i] < offsets[i - 1])) {
            free(offsets);
            return 0;
        }
    }
    // The table is stored only after every check passes, so a damaged file leaves offsets null and
    // the load is tried again on the next call.
    t.base    = 0;
    t.count   = count;
    t.offsets = offsets;
    return 1;
}

void gtb_offsets_free() {
    // Resetting count and base as well makes gtb_offsets_memory report 0 afterwards.
    for (gtb_block_offsets& t : gtb_offsets) {
        free(t.offsets);
        t.offsets = nullptr;
        t.count   = 0;
        t.base    = 0;
    }
}

uint64_t gtb_offsets_memory() {
    uint64_t bytes = 0;
    for (const gtb_block_offsets& t : gtb_offsets)
        if (t.offsets) bytes += 4 * (uint64_t)t.count;
    return bytes;
}

int gtb_cache_start(uint64_t cache_bytes, int wdl_share) {
    // wdl_share is the WDL cache's share of cache_bytes in 128ths, clamped to 0..128. For 1048576
    // bytes with share 32, WDL gets 262144 bytes (64 blocks) and DTM gets 786432 bytes (24
    // blocks).
    if (wdl_share < 0) wdl_share = 0;
    if (wdl_share > 128) wdl_share = 128;
    uint64_t unit      = cache_bytes / 128;
    uint64_t wdl_bytes = unit * (uint64_t)wdl_share, dtm_bytes = unit * (uint64_t)(128 - wdl_share);
    uint64_t dtm_blocks = dtm_bytes / dtm_cache.block_bytes;
    // gtb_dtm_block_get fails while the DTM cache is off, so compressed files keep at least one
    // DTM block; with uncompressed files a share below one block leaves it off.
    if (dtm_bytes < dtm_cache.block_bytes && !gtb_uncompressed) dtm_blocks = 1;
    cache_allocate(dtm_cache, dtm_blocks);
    // A WDL share below one 4096-byte block leaves the WDL cache off.
    cache_allocate(wdl_cache, wdl_bytes / wdl_cache.block_bytes);
    gtb_stats_clear();
    // Returns 1 even when neither cache could be allocated; gtb_cache_enabled and the per-cache
    // tests report the outcome.
    return 1;
}

int gtb_cache_restart(uint64_t cache_bytes, int wdl_share) {
    // A restart is a full start: both caches are freed and reallocated, and every cached block is
    // lost.
    return gtb_cache_start(cache_bytes, wdl_share);
}

void gtb_cache_stop() {
    cache_free(dtm_cache);
    cache_free(wdl_cache);
    gtb_stats_clear();
}

void gtb_cache_clear() {
    // Keeps both allocations and forgets every cached block.
    cache_empty(dtm_cache);
    cache_empty(wdl_cache);
    gtb_stats_clear();
}

int gtb_cache_enabled() {
    return dtm_cache.on || wdl_cache.on;
}
int gtb_dtm_cache_on() {
    return dtm_cache.on;
}
int gtb_wdl_cache_on() {
    return wdl_cache.on;
}

void gtb_stats_clear() {
    // bytes_read survives a clear; every other counter and the opened flags go to zero.
    uint64_t bytes = gtb_counters.bytes_read;
    memset(&gtb_counters, 0, sizeof gtb_counters);
    gtb_counters.bytes_read = bytes;
    memset(gtb_opened, 0, sizeof gtb_opened);
}

// Percentage of part in whole, 0 for an empty whole.
static double percent(uint64_t part, uint64_t whole) {
    return whole == 0 ? 0.0 : 100.0 * (double)part / (double)whole;
}

void gtb_stats_read(gtb_stats* out) {
    *out              = gtb_counters;
    out->files_opened = 0;
    // files_opened counts the endgames whose file was opened since the last clear, not the files
    // open now.
    for (int v : gtb_opened) out->files_opened += v;
    out->dtm_cache_bytes = (uint64_t)dtm_cache.blocks * dtm_cache.block_bytes;
    out->wdl_cache_bytes = (uint64_t)wdl_cache.blocks * wdl_cache.block_bytes;
    out->dtm_occupancy   = percent(dtm_cache.used, dtm_cache.blocks);
    out->wdl_occupancy   = percent(wdl_cache.used, wdl_cache.blocks);
    const gtb_stats& s   = gtb_counters;
    // Hits as a share of hits plus loads: 30 hits and 10 loads give 75.
    out->dtm_efficiency  = percent(s.dtm_hits, s.dtm_hits + s.blocks_loaded);
    // The WDL denominator is the probes that got an answer: hard and soft probes less those left
    // unanswered.
    uint64_t wdl_answered =
        s.wdl_hard_probes + s.wdl_soft_probes - s.wdl_hard_unanswered - s.wdl_soft_unanswered;
    out->wdl_efficiency = percent(s.wdl_hits, wdl_answered);
}

int gtb_dtm_cache_find(int id, int side, uint32_t index, uint16_t* code) {
    cache_node* n = cache_find(dtm_cache, id, side, index, &gtb_counters.dtm_nodes_compared);
    if (!n) return 0;
    *code = dtm_value(n, index);
    return 1;
}

int gtb_dtm_block_get(int id, int side, uint32_t index, uint16_t* code, int hard) {
    gtb_stats& s = gtb_counters;
    (hard ? s.dtm_hard_probes : s.dtm_soft_probes)++;
    if (gtb_dtm_cache_find(id, side, index, code)) {
        s.dtm_hits++;
        return 1;
    }
    // A soft probe only consults the cache and never touches the file.
    if (!hard) {
        s.dtm_soft_misses++;
        return 0;
    }
    s.dtm_hard_misses++;
    gtb_endgame& e = gtb_endgames[id];
    // An index past the endgame's positions, or an absent DTM cache, fails before any node is
    // taken.
    if (index >= e.max_index || !dtm_cache.on || dtm_cache.blocks == 0) {
        s.failed_loads++;
        return 0;
    }
    // The node is taken before the file is opened; on any failure below it stays at the head with
    // id -1 and the next cache_take reuses it.
    cache_node* node = cache_take(dtm_cache);
    if ((!e.file && !gtb_open_file(id)) || !gtb_load_block_offsets(id)) {
        s.failed_loads++;
        return 0;
    }
    uint32_t first = index - index % GTB_BLOCK_ENTRIES;
    // The last block may be short: max_index 100000 with first 98304 gives n = 1696.
    uint32_t n =
        e.max_index - first < GTB_BLOCK_ENTRIES ? e.max_index - first : (uint32_t)GTB_BLOCK_ENTRIES;
    uint64_t bytes;
    if (!read_block(id, side, first, n, &bytes)) {
        s.failed_loads++;
        return 0;
    }
    // gtb_unpack_dtm turns each decoded byte into a 16-bit code for this side, stored two bytes
    // per entry.
    for (uint32_t i = 0; i < n; i++) {
        uint16_t v = gtb_unpack_dtm(side, block_out[i]);
        memcpy(node->values + 2 * i, &v, 2);
    }
    // bytes is the number of file bytes read: the stored block size, or n for uncompressed files.
    s.bytes_read += bytes;
    // id, side and first are set only after the values are written, so the node can be found only
    // once it holds a full block.
    node->id    = id;
    node->side  = side;
    node->first = first;
    s.blocks_loaded++;
    *code = dtm_value(node, index);
    return 1;
}

int gtb_wdl_cache_find(int id, int side, uint32_t index, unsigned* value) {
    cache_node* n = cache_find(wdl_cache, id, side, index, &gtb_counters.wdl_nodes_compared);
    if (!n) return 0;
    uint32_t j = index % GTB_BLOCK_ENTRIES;
    *value     = (n->values[j / 4] >> ((j % 4) * 2)) & 3;
    return 1;
}

void gtb_wdl_fill_from_dtm(int id, int side, uint32_t index) {
    // Acts only when the DTM head holds this very block, which holds right after gtb_dtm_block_get
    // has delivered it or found it.
    cache_node* d  = dtm_cache.head;
    uint32_t first = index - index % GTB_BLOCK_ENTRIES;
    if (!wdl_cache.on || !d || d->id != id || d->side != side || d->first != first) return;
    cache_node* w = cache_take(wdl_cache);
    // The slot is zeroed first because values are OR-ed in; entries past a short last block stay
    // 0.
    memset(w->values, 0, wdl_cache.block_bytes);
    uint32_t n = gtb_endgames[id].max_index - first;
    if (n > GTB_BLOCK_ENTRIES) n = GTB_BLOCK_ENTRIES;
    for (uint32_t j = 0; j < n; j++)
        w->values[j / 4] |= (uint8_t)((dtm_value(d, j) & 3) << ((j % 4) * 2));
    w->id    = id;
    w->side  = side;
    w->first = first;
}
