// Endgame catalogue, tablebase file naming, directory search and the pool of open files.
#include "catalogue.h"

#include "cache.h"
#include "decode.h"
#include "indexing.h"
#include "probe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

// Directories to search, gtb_path_count of them; try_directory builds file names from them by
// position.
char** gtb_path_list = nullptr;
int gtb_path_count   = 0;
// Set to 1 for each endgame whose file was opened since the last gtb_stats_clear; gtb_stats_read
// sums it into files_opened.
int gtb_opened[GTB_ENDGAMES];
// Capacity of the pool of open files; gtb_pool_init sizes the slot array from it, so a change
// takes effect only at the next init.
int gtb_open_slots   = 4;
// Nonzero selects the uncompressed layout: one byte per position, read without offset tables.
int gtb_uncompressed = 0;

namespace {

struct catalogue_row {
    const char* name;
    int scheme;
};

// Catalogue order: the endgame id is the row number.
const catalogue_row catalogue_rows[GTB_ENDGAMES] = {
    // name      indexing scheme
    {"kqk", GTB_S_KQK},     {"krk", GTB_S_KQK},     {"kbk", GTB_S_KQK},     {"knk", GTB_S_KQK},
    {"kpk", GTB_S_KPK},     {"kqkq", GTB_S_KQKQ},   {"kqkr", GTB_S_KQKQ},   {"kqkb", GTB_S_KQKQ},
    {"kqkn", GTB_S_KQKQ},   {"krkr", GTB_S_KQKQ},   {"krkb", GTB_S_KQKQ},   {"krkn", GTB_S_KQKQ},
    {"kbkb", GTB_S_KQKQ},   {"kbkn", GTB_S_KQKQ},   {"knkn", GTB_S_KQKQ},   {"kqqk", GTB_S_KQQK},
    {"kqrk", GTB_S_KQRK},   {"kqbk", GTB_S_KQRK},   {"kqnk", GTB_S_KQRK},   {"krrk", GTB_S_KQQK},
    {"krbk", GTB_S_KQRK},   {"krnk", GTB_S_KQRK},   {"kbbk", GTB_S_KQQK},   {"kbnk", GTB_S_KQRK},
    {"knnk", GTB_S_KQQK},   {"kqkp", GTB_S_KQKP},   {"krkp", GTB_S_KQKP},   {"kbkp", GTB_S_KQKP},
    {"knkp", GTB_S_KQKP},   {"kqpk", GTB_S_KQPK},   {"krpk", GTB_S_KQPK},   {"kbpk", GTB_S_KQPK},
    {"knpk", GTB_S_KQPK},   {"kppk", GTB_S_KPPK},   {"kpkp", GTB_S_KPKP},   {"kqqqk", GTB_S_KQQQK},
    {"kqqrk", GTB_S_KQQRK}, {"kqqbk", GTB_S_KQQRK}, {"kqqnk", GTB_S_KQQRK}, {"kqrrk", GTB_S_KQRRK},
    {"kqrbk", GTB_S_KQRBK}, {"kqrnk", GTB_S_KQRBK}, {"kqbbk", GTB_S_KQRRK}, {"kqbnk", GTB_S_KQRBK},
    {"kqnnk", GTB_S_KQRRK}, {"krrrk", GTB_S_KQQQK}, {"krrbk", GTB_S_KQQRK}, {"krrnk", GTB_S_KQQRK},
    {"krbbk", GTB_S_KQRRK}, {"krbnk", GTB_S_KQRBK}, {"krnnk", GTB_S_KQRRK}, {"kbbbk", GTB_S_KQQQK},
    {"kbbnk", GTB_S_KQQRK}, {"kbnnk", GTB_S_KQRRK}, {"knnnk", GTB_S_KQQQK}, {"kqqkq", GTB_S_KQQKQ},
    {"kqqkr", GTB_S_KQQKQ}, {"kqqkb", GTB_S_KQQKQ}, {"kqqkn", GTB_S_KQQKQ}, {"krrkq", GTB_S_KQQKQ},
    {"krrkr", GTB_S_KQQKQ}, {"krrkb", GTB_S_KQQKQ}, {"krrkn", GTB_S_KQQKQ}, {"kbbkq", GTB_S_KQQKQ},
    {"kbbkr", GTB_S_KQQKQ}, {"kbbkb", GTB_S_KQQKQ}, {"kbbkn", GTB_S_KQQKQ}, {"knnkq", GTB_S_KQQKQ},
    {"knnkr", GTB_S_KQQKQ}, {"knnkb", GTB_S_KQQKQ}, {"knnkn", GTB_S_KQQKQ}, {"kqrkq", GTB_S_KQRKQ},
    {"kqrkr", GTB_S_KQRKQ}, {"kqrkb", GTB_S_KQRKQ}, {"kqrkn", GTB_S_KQRKQ}, {"kqbkq", GTB_S_KQRKQ},
    {"kqbkr", GTB_S_KQRKQ}, {"kqbkb", GTB_S_KQRKQ}, {"kqbkn", GTB_S_KQRKQ}, {"kqnkq", GTB_S_KQRKQ},
    {"kqnkr", GTB_S_KQRKQ}, {"kqnkb", GTB_S_KQRKQ}, {"kqnkn", GTB_S_KQRKQ}, {"krbkq", GTB_S_KQRKQ},
    {"krbkr", GTB_S_KQRKQ}, {"krbkb", GTB_S_KQRKQ}, {"krbkn", GTB_S_KQRKQ}, {"krnkq", GTB_S_KQRKQ},
    {"krnkr", GTB_S_KQRKQ}, {"krnkb", GTB_S_KQRKQ}, {"krnkn", GTB_S_KQRKQ}, {"kbnkq", GTB_S_KQRKQ},
    {"kbnkr", GTB_S_KQRKQ}, {"kbnkb", GTB_S_KQRKQ}, {"kbnkn", GTB_S_KQRKQ}, {"kqqpk", GTB_S_KQQPK},
    {"kqrpk", GTB_S_KQRPK}, {"kqbpk", GTB_S_KQRPK}, {"kqnpk", GTB_S_KQRPK}, {"krrpk", GTB_S_KQQPK},
    {"krbpk", GTB_S_KQRPK}, {"krnpk", GTB_S_KQRPK}, {"kbbpk", GTB_S_KQQPK}, {"kbnpk", GTB_S_KQRPK},
    {"knnpk", GTB_S_KQQPK}, {"kqppk", GTB_S_KQPPK}, {"krppk", GTB_S_KQPPK}, {"kbppk", GTB_S_KQPPK},
    {"knppk", GTB_S_KQPPK}, {"kqpkq", GTB_S_KQPKQ}, {"kqpkr", GTB_S_KQPKQ}, {"kqpkb", GTB_S_KQPKQ},
    {"kqpkn", GTB_S_KQPKQ}, {"krpkq", GTB_S_KQPKQ}, {"krpkr", GTB_S_KQPKQ}, {"krpkb", GTB_S_KQPKQ},
    {"krpkn", GTB_S_KQPKQ}, {"kbpkq", GTB_S_KQPKQ}, {"kbpkr", GTB_S_KQPKQ}, {"kbpkb", GTB_S_KQPKQ},
    {"kbpkn", GTB_S_KQPKQ}, {"knpkq", GTB_S_KQPKQ}, {"knpkr", GTB_S_KQPKQ}, {"knpkb", GTB_S_KQPKQ},
    {"knpkn", GTB_S_KQPKQ}, {"kppkq", GTB_S_KPPKQ}, {"kppkr", GTB_S_KPPKQ}, {"kppkb", GTB_S_KPPKQ},
    {"kppkn", GTB_S_KPPKQ}, {"kqqkp", GTB_S_KQQKP}, {"kqrkp", GTB_S_KQRKP}, {"kqbkp", GTB_S_KQRKP},
    {"kqnkp", GTB_S_KQRKP}, {"krrkp", GTB_S_KQQKP}, {"krbkp", GTB_S_KQRKP}, {"krnkp", GTB_S_KQRKP},
    {"kbbkp", GTB_S_KQQKP}, {"kbnkp", GTB_S_KQRKP}, {"knnkp", GTB_S_KQQKP}, {"kqpkp", GTB_S_KQPKP},
    {"krpkp", GTB_S_KQPKP}, {"kbpkp", GTB_S_KQPKP}, {"knpkp", GTB_S_KQPKP}, {"kppkp", GTB_S_KPPKP},
    {"kpppk", GTB_S_KPPPK},
};

// Pool of open files: endgame ids oldest first; unused slots -1.
int* pool_slots = nullptr;
// Number of occupied slots; pool_slots[0..pool_used) hold endgame ids, oldest first.
int pool_used   = 0;
// Row of the last successful gtb_find_endgame, which is tried before the full scan.
int last_found  = 0;

// Codes 1..6 map to p, n, b, r, q and k; index 0 is not reached because code 0 ends a list.
const char piece_letters[] = "-pnbrqk";

// Writes the letters of zero-ended piece codes into out at *len; 0 on a code outside 1..6
// or more than the space allows.
int append_letters(const uint8_t* codes, char* out, int* len, int limit) {
    // Stops at the zero code; limit counts letters only, so GTB_MAX_MEN 5 fills name[0..4] and
    // leaves name[5] for the terminator.
    for (int i = 0; codes[i] != 0; i++) {
        if (codes[i] > 6 || *len >= limit) return 0;
        out[(*len)++] = piece_letters[codes[i]];
    }
    return 1;
}

} // namespace

gtb_endgame gtb_endgames[GTB_ENDGAMES + 1];

void gtb_catalogue_init() {
    // Row i of catalogue_rows becomes endgame id i.
    for (int i = 0; i < GTB_ENDGAMES; i++) {
        gtb_endgame& e = gtb_endgames[i];
        e.id           = i;
        e.name         = catalogue_rows[i].name;
        e.max_index    = gtb_scheme_max_index(catalogue_rows[i].scheme);
        e.index_fn     = gtb_scheme_index_fn(catalogue_rows[i].scheme);
    }
    // The end row's null name ends the scan in gtb_find_endgame.
    gtb_endgames[GTB_ENDGAMES].id   = GTB_ENDGAMES;
    gtb_endgames[GTB_ENDGAMES].name = nullptr;
}

int gtb_find_endgame(const uint8_t* white, const uint8_t* black, int* id) {
    char name[GTB_MAX_MEN + 1];
    int len = 0;
    // White's letters then Black's go into one name: codes 6,5 and then 6 give "kqk".
    if (!append_letters(white, name, &len, GTB_MAX_MEN)) return 0;
    if (!append_letters(black, name, &len, GTB_MAX_MEN)) return 0;
    name[len] = '\0';
    // Repeated probes of one endgame match here and skip the scan.
    if (gtb_endgames[last_found].name && strcmp(gtb_endgames[last_found].name, name) == 0) {
        *id = last_found;
        return 1;
    }
    // Linear scan of the 145 names until the null end row.
    for (int i = 0; gtb_endgames[i].name != nullptr; i++) {
        if (strcmp(gtb_endgames[i].name, name) == 0) {
            last_found = i;
            *id        = i;
            return 1;
        }
    }
    return 0;
}

int gtb_file_name(const char* dir, const char* name, int scheme, char* out, size_t size) {
    char suffix[16];
    // Scheme 0 adds no compression suffix; scheme 4 gives ".gtb.cp4".
    if (scheme == 0)
        snprintf(suffix, sizeof suffix, ".gtb");
    else
        snprintf(suffix, sizeof suffix, ".gtb.cp%d", scheme);
    size_t dl         = strlen(dir);
    // A slash is added only when dir is non-empty and lacks one: "tb", "kqk" and scheme 4 give
    // "tb/kqk.gtb.cp4".
    const char* slash = (dl == 0 || dir[dl - 1] == '/') ? "" : "/";
    int n             = snprintf(out, size, "%s%s%s%s", dir, slash, name, suffix);
    // snprintf returns the full length it wanted, so n >= size means the name was cut short and it
    // is rejected.
    return n >= 0 && (size_t)n < size;
}

int gtb_pool_init() {
    // Any previous pool is closed first, so a second init does not leave files open.
    gtb_pool_free();
    pool_slots = static_cast<int*>(malloc(sizeof(int) * (size_t)gtb_open_slots));
    if (!pool_slots) return 0;
    for (int i = 0; i < gtb_open_slots; i++) pool_slots[i] = -1;
    pool_used = 0;
    return 1;
}

void gtb_pool_free() {
    // Only occupied slots are closed; the pool_slots test covers a pool that was never set up.
    for (int i = 0; pool_slots && i < pool_used; i++) {
        gtb_endgame& e = gtb_endgames[pool_slots[i]];
        if (e.file) fclose(e.file);
        e.file = nullptr;
    }
    free(pool_slots);
    pool_slots = nullptr;
    pool_used  = 0;
}

// Opens a file for binary reading when it is a regular file; the open does not wait for the
// writer of a pipe.
static FILE* open_regular(const char* name) {
    // O_NONBLOCK keeps open from waiting on a pipe with no writer; it is cleared once the file
    // proves regular, so later reads block normally. O_CLOEXEC keeps the descriptor out of child
    // processes.
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    int flags = fcntl(fd, F_GETFL);
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
        fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    FILE* f = fdopen(fd, "rb");
    // When fdopen fails, the descriptor is still ours to close.
    if (!f) close(fd);
    return f;
}

// Tries directory i for endgame e; on success takes the file into the pool.
static FILE* try_directory(gtb_endgame& e, int i) {
    char name[GTB_NAME_BUFFER];
    // A name too long for the buffer counts as not found in this directory.
    if (!gtb_file_name(gtb_path_list[i], e.name, gtb_get_scheme(), name, sizeof name))
        return nullptr;
    FILE* f = open_regular(name);
    if (!f) return nullptr;
    e.file                  = f;
    // next_path = i + 1 lets gtb_open_file recover this directory as next_path - 1 and makes the
    // next full search start after it.
    e.next_path             = i + 1;
    gtb_opened[e.id]        = 1;
    // A free slot is assumed here: gtb_open_file evicts the oldest entry first when the pool is
    // full.
    pool_slots[pool_used++] = e.id;
    return f;
}

FILE* gtb_open_file(int id) {
    // Fails before gtb_pool_init and for ids outside the catalogue.
    if (!pool_slots || id < 0 || id >= GTB_ENDGAMES) return nullptr;
    gtb_endgame& e = gtb_endgames[id];
    if (e.file) return e.file;
    // Full pool: the oldest file is closed and the rest shift down one slot, so with 4 slots
    // [3,7,9,12] becomes [7,9,12,-1].
    if (pool_used == gtb_open_slots) {
        gtb_endgame& old = gtb_endgames[pool_slots[0]];
        if (old.file) fclose(old.file);
        old.file = nullptr;
        memmove(pool_slots, pool_slots + 1, sizeof(int) * (size_t)(gtb_open_slots - 1));
        pool_slots[--pool_used] = -1;
    }
    // Held block offsets belong to the copy they were read from, in the directory where the
    // file was last found: no other copy is taken.
    if (gtb_offsets[id].offsets) {
        // held is the directory index where the file was found.
        const int held = e.next_path - 1;
        return held >= 0 && held < gtb_path_count ? try_directory(e, held) : nullptr;
    }
    // The search starts at next_path, clamped to the list length, and wraps around to the
    // directories before it.
    int start = e.next_path < gtb_path_count ? e.next_path : gtb_path_count;
    for (int i = start; i < gtb_path_count; i++)
        if (FILE* f = try_directory(e, i)) return f;
    for (int i = 0; i < start; i++)
        if (FILE* f = try_directory(e, i)) return f;
    return nullptr;
}

int gtb_seek(FILE* f, uint64_t offset) {
    // Offsets above INT64_MAX are refused before the cast to off_t.
    if (offset > (uint64_t)INT64_MAX) return 0;
    return fseeko(f, (off_t)offset, SEEK_SET) == 0;
}

int gtb_read_u32(FILE* f, uint32_t* value) {
    unsigned char b[4];
    if (fread(b, 1, 4, f) != 4) return 0;
    *value = (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
    return 1;
}

int gtb_read_raw_value(int id, int side, uint32_t index, uint16_t* code) {
    FILE* f = gtb_open_file(id);
    if (!f) return 0;
    // Uncompressed layout: side 1's bytes follow side 0's max_index bytes.
    uint64_t pos = (uint64_t)index + (uint64_t)side * gtb_endgames[id].max_index;
    int c;
    if (!gtb_seek(f, pos) || (c = fgetc(f)) == EOF) {
        *code = 3;
        return 0;
    }
    *code = gtb_unpack_dtm(side, (unsigned)c);
    return 1;
}
