// Prober start, restart and stop: directory list, report text, availability, pool sizing.
#include "prober.h"

#include "cache.h"
#include "catalogue.h"
#include "decode.h"
#include "indexing.h"
#include "probe.h"

#include <sys/resource.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

// Version number printed on the first report line by gtb_start.
const char VERSION[] = "0.4";

// Report text returned by gtb_start; it is cleared only when a start asks for verbosity, and
// add_line appends to it.
char report[GTB_REPORT_SIZE];
int started               = 0;
// OR of the group bits from check_group, and 0 after gtb_stop.
unsigned int availability = 0;

// Appends one formatted line, cut to the line buffer and to the report's room.
void add_line(const char* format, ...) {
    char line[GTB_LINE_SIZE];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts the text to the line buffer; a negative n is a formatting error, so nothing
    // is appended.
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n < 0) return;
    // room keeps one byte for the terminator. With 4090 bytes used and a 10-character line, room
    // is 5 and only the first 5 characters go in; a full report takes nothing more.
    size_t len = strlen(report), room = GTB_REPORT_SIZE - 1 - len;
    size_t add = strlen(line) < room ? strlen(line) : room;
    memcpy(report + len, line, add);
    report[len + add] = '\0';
}

// Adds a directory line; a name too long for the line buffer is cut, the line still ends
// with its newline.
void add_path_line(int position, const char* dir) {
    char prefix[64];
    if (position == 0)
        snprintf(prefix, sizeof prefix, "info string GTB main path: ");
    else
        snprintf(prefix, sizeof prefix, "info string GTB path #%d: ", position);
    // Two bytes are kept for the newline and the terminator. For the 27-character main-path
    // prefix, room is 227, so prefix, name and newline come to 255 characters plus the terminator.
    int room = GTB_LINE_SIZE - 2 - (int)strlen(prefix);
    add_line("%s%.*s\n", prefix, room, dir);
}

// Frees only the pointer array; gtb_start copies the caller's pointers, so the strings stay with
// the caller's list.
void free_path_copy() {
    free(gtb_path_list);
    gtb_path_list  = nullptr;
    gtb_path_count = 0;
}

// Opens every endgame of ids first..last and reads its block-offset table; returns the
// group's bits (some, complete).
unsigned check_group(int first, int last, unsigned some, unsigned complete) {
    // all stays 1 only if every id both opened and had its offsets loaded; a file that opens but
    // fails the offset read still counts toward some.
    int opened = 0, all = 1;
    for (int id = first; id <= last; id++) {
        int ok = gtb_open_file(id) != nullptr;
        opened += ok;
        if (!ok || !gtb_load_block_offsets(id)) all = 0;
    }
    return (opened ? some : 0) | (all ? complete : 0);
}

} // namespace

// A list holding only the terminating null, or null if malloc fails.
char** gtb_paths_new() {
    char** list = static_cast<char**>(malloc(sizeof(char*)));
    if (list) list[0] = nullptr;
    return list;
}

// Splits text at ';', skips empty pieces and appends a copy of each piece. A null list gives null;
// a null text, or a failed copy of the whole text, gives the list back unchanged. If a later
// allocation fails, the whole list is freed and null returned, so the old pointer must not be used
// again. Example: "a;;b;" adds "a" and "b".
char** gtb_paths_append(char** list, const char* text) {
    if (!list) return nullptr;
    if (!text) return list;
    char* work = strdup(text);
    if (!work) return list;
    size_t count = 0;
    while (list[count]) count++;
    for (char *piece = work, *end; piece; piece = end) {
        end = strchr(piece, ';');
        // The ';' becomes the terminator and end moves past it; the last piece has no ';', so end
        // is null and the loop stops.
        if (end) *end++ = '\0';
        if (*piece == '\0') continue;
        char* name = strdup(piece);
        // count + 2 slots: the new name and the null terminator.
        char** grown =
            name ? static_cast<char**>(realloc(list, sizeof(char*) * (count + 2))) : nullptr;
        if (!grown) {
            free(name);
            free(work);
            gtb_paths_free(list);
            return nullptr;
        }
        list          = grown;
        list[count++] = name;
        list[count]   = nullptr;
    }
    free(work);
    return list;
}

// Returns null so a caller can write list = gtb_paths_free(list).
char** gtb_paths_free(char** list) {
    if (!list) return nullptr;
    for (size_t i = 0; list[i]; i++) free(list[i]);
    free(list);
    return nullptr;
}

// 16 when getrlimit fails; -1 when the soft limit is unlimited or above INT32_MAX.
int gtb_open_file_limit() {
    struct rlimit r;
    if (getrlimit(RLIMIT_NOFILE, &r) != 0) return 16;
    if (r.rlim_cur == RLIM_INFINITY) return -1;
    return r.rlim_cur > (rlim_t)INT32_MAX ? -1 : (int)r.rlim_cur;
}

// spare is the limit less 5: a limit of 8 or less gives 4 slots, and a limit above 37 gives 32.
void gtb_size_pool(int limit) {
    int64_t spare = (int64_t)limit - 5;
    if (spare <= 3)
        gtb_open_slots = 4;
    else if (spare > 32)
        gtb_open_slots = 32;
}

// A running prober is stopped first. The report is returned when verbosity is nonzero and null
// otherwise, on failure as well. started is set only when every step succeeds.
char* gtb_start(int verbosity, int scheme, char** paths) {
    if (started) gtb_stop();
    if (verbosity) report[0] = '\0';

    free_path_copy();
    size_t count = 0;
    while (paths && paths[count]) count++;
    // Copies only the caller's pointers, plus the terminating null (count + 1); a null paths
    // leaves gtb_path_list null, which takes the "not initialized" branch.
    if (paths) gtb_path_list = static_cast<char**>(malloc(sizeof(char*) * (count + 1)));
    if (gtb_path_list) {
        memcpy(gtb_path_list, paths, sizeof(char*) * (count + 1));
        gtb_path_count = (int)count;
        if (verbosity) {
            add_line("info string GTB probe version %s\n", VERSION);
            for (int i = 0; i < gtb_path_count; i++) add_path_line(i, gtb_path_list[i]);
        }
    } else if (verbosity) {
        add_line("info string GTB probe version %s\n", VERSION);
        add_line("info string GTB PATHS not initialized\n");
    }

    gtb_index_tables_init();
    gtb_catalogue_init();

    // The slot count must be set before gtb_pool_init builds the pool.
    gtb_size_pool(gtb_open_file_limit());
    if (!gtb_pool_init()) {
        if (verbosity) add_line("info string GTB File Open Memory initialization = **FAILED**\n");
        free_path_copy();
        return verbosity ? report : nullptr;
    }

    // Schemes outside 0..9 are refused after the pool exists, so the pool is released here too.
    if (scheme < 0 || scheme > 9) {
        if (verbosity) add_line("info string GTB Compression Scheme = %d **FAILED**\n", scheme);
        gtb_pool_free();
        free_path_copy();
        return verbosity ? report : nullptr;
    }
    gtb_uncompressed = scheme == 0;
    gtb_set_scheme(scheme);
    if (verbosity) {
        add_line("info string GTB initialization\n");
        add_line("info string GTB Compression Scheme = %d\n", scheme);
    }

    // Old offset tables are dropped before check_group loads them again.
    gtb_offsets_free();
    // Ids 0-4, 5-34 and 35-144 are the 3-, 4- and 5-man endgames (5, 30 and 110 of them).
    availability = check_group(0, 4, GTB_SOME_3, GTB_COMPLETE_3) |
                   check_group(5, 34, GTB_SOME_4, GTB_COMPLETE_4) |
                   check_group(35, 144, GTB_SOME_5, GTB_COMPLETE_5);
    if (verbosity) {
        // Zero means no file of any group opened.
        if (availability == 0) {
            add_line("info string GTB Compression Indexes = **FAILED**\n");
        } else {
            // A size is PASSED only when its complete bit is set; some files alone still print
            // FAILED.
            const unsigned complete[3] = {GTB_COMPLETE_3, GTB_COMPLETE_4, GTB_COMPLETE_5};
            for (int men = 3; men <= 5; men++)
                add_line("info string GTB Compression Indexes (%d-pc) = %s\n", men,
                         (availability & complete[men - 3]) ? "PASSED" : "**FAILED**");
        }
    }

    // Clears the per-endgame open counts and the byte counter for the new session.
    memset(gtb_opened, 0, sizeof gtb_opened);
    gtb_counters.bytes_read = 0;
    // gtb_stop undoes everything set up above, so started stays 0.
    if (!gtb_lock_init()) {
        gtb_stop();
        return verbosity ? report : nullptr;
    }
    started = 1;
    return verbosity ? report : nullptr;
}

char* gtb_restart(int verbosity, int scheme, char** paths) {
    if (started) gtb_stop();
    return gtb_start(verbosity, scheme, paths);
}

// Also runs when nothing is started, since gtb_start calls it on lock failure; every endgame
// status is reset and availability is cleared.
void gtb_stop() {
    gtb_pool_free();
    gtb_offsets_free();
    free_path_copy();
    for (int i = 0; i < GTB_ENDGAMES; i++) gtb_endgames[i].status = 0;
    gtb_lock_destroy();
    availability = 0;
    started      = 0;
}

int gtb_is_started() {
    return started;
}
unsigned int gtb_available_sets() {
    return availability;
}
// Null when no list is held or it is empty.
const char* gtb_first_path() {
    return gtb_path_list && gtb_path_count > 0 ? gtb_path_list[0] : nullptr;
}
