// Scorpio bitbase loader: dynamic loading of "egbbso.so", the load call and the probe lists.
#include "bitbases.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "board.h"
#include "engine_state.h"
#include "regular_file.h"
#include "search.h"
#include "settings.h"

void* egbb_handle                 = nullptr;
egbb_probe_function egbb_probe_fn = nullptr;

namespace {

// Piece codes of the probe list by tolvane kind (pawn .. king), White; Black adds 6.
//                                 P  N  B  R  Q  K
constexpr int white_piece_code[6] = {6, 5, 4, 3, 2, 1};
constexpr int BLACK_CODE_OFFSET   = 6;

// ELF word size and byte order of this build; ElfW names the matching header types.
constexpr unsigned char native_class = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char native_data = ELFDATA2LSB;
#else
constexpr unsigned char native_data = ELFDATA2MSB;
#endif

// True when [offset, offset + length) lies inside a file of size bytes.
bool inside(uint64_t offset, uint64_t length, uint64_t size) {
    return offset <= size && length <= size - offset;
}

// True when file is a regular file holding a shared object of this build's ELF class and byte
// order whose program headers and segments (those with bytes in the file) all lie inside it.
// The dynamic loader maps the segments: one cut off by a partial copy kills the process when
// it is touched.
bool library_file_intact(const char* file) {
    std::FILE* f = open_regular_file(file, "rb");
    if (!f) return false;
    struct stat st;
    ElfW(Ehdr) header;
    bool ok = fstat(fileno(f), &st) == 0 && std::fread(&header, sizeof header, 1, f) == 1 &&
              std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
              header.e_ident[EI_CLASS] == native_class && header.e_ident[EI_DATA] == native_data &&
              header.e_type == ET_DYN && header.e_phentsize == sizeof(ElfW(Phdr)) &&
              header.e_phnum > 0;
    const uint64_t size = ok ? static_cast<uint64_t>(st.st_size) : 0;
    ok = ok && inside(header.e_phoff, uint64_t{header.e_phnum} * sizeof(ElfW(Phdr)), size);
    for (unsigned i = 0; ok && i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        const uint64_t at = header.e_phoff + uint64_t{i} * sizeof segment;
        ok                = fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 &&
             std::fread(&segment, sizeof segment, 1, f) == 1 &&
             (segment.p_filesz == 0 || inside(segment.p_offset, segment.p_filesz, size));
    }
    std::fclose(f);
    return ok;
}

} // namespace

int egbb_cache_bytes(int mb) {
    if (mb <= 0) return 0;
    if (mb > (INT_MAX >> 20)) mb = INT_MAX >> 20;
    return mb << 20;
}

int egbb_men_limit() {
    const int men = engine_settings.egbb_men;
    return men < 0 ? 0 : (men > EGBB_MAX_MEN ? EGBB_MAX_MEN : men);
}

void egbb_load() {
    egbb_loaded = egbb_load_library(engine_settings.egbb_path,
                                    egbb_cache_bytes(engine_settings.egbb_cache_size));
}

void egbb_unload() {
    if (egbb_handle && dlclose(egbb_handle) != 0) std::printf("Can't unload bitbases\n");
    egbb_handle   = nullptr;
    egbb_probe_fn = nullptr;
    egbb_loaded   = 0;
}

int egbb_load_library(const char* path, int cache_bytes) {
    // A library loaded before is released first, whatever happens next.
    egbb_unload();
    // Any directory name the system can give fits; a longer one fails here.
    char directory[PATH_MAX];
    if (!getcwd(directory, sizeof directory)) {
        std::printf("Path not found!\n");
        return 0;
    }
    char file[PATH_MAX + 16];
    std::snprintf(file, sizeof file, "%s/egbbso.so", directory);
    // Every symbol is bound now: a library that lacks one is refused here instead of ending
    // the process at its first call.
    void* handle = library_file_intact(file) ? dlopen(file, RTLD_NOW) : nullptr;
    if (!handle) {
        std::printf("EgbbProbe not Loaded!\n");
        return 0;
    }
    void* load_symbol  = dlsym(handle, "load_egbb_xmen");
    void* probe_symbol = dlsym(handle, "probe_egbb_xmen");
    if (!load_symbol || !probe_symbol) {
        dlclose(handle);
        return 0;
    }
    egbb_handle   = handle;
    egbb_probe_fn = reinterpret_cast<egbb_probe_function>(probe_symbol);
    reinterpret_cast<egbb_load_function>(load_symbol)(path, cache_bytes,
                                                      engine_settings.egbb_load_type);
    return 1;
}

int egbb_probe(int* score) {
    if (!egbb_probe_fn) return 0;
    // One code and one square (a1 = 0) per man in board order; the pieces end with 0, the
    // squares with the en-passant square (0 when there is none).
    int pieces[EGBB_MAX_MEN + 1], squares[EGBB_MAX_MEN + 1];
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (board_color[sq] == NO_COLOR) continue;
        if (n == EGBB_MAX_MEN) return 0;
        pieces[n] =
            white_piece_code[board_piece[sq]] + (board_color[sq] == BLACK ? BLACK_CODE_OFFSET : 0);
        squares[n] = sq ^ 56;
        n++;
    }
    pieces[n]        = 0;
    squares[n]       = ep_square == -1 ? 0 : ep_square ^ 56;
    const int player = side_to_move == WHITE ? 0 : 1;
    const int s      = egbb_probe_fn(player, pieces, squares);
    if (s == EGBB_NOT_KNOWN) return 0;
    *score = s;
    return 1;
}

int egbb_search_probe(int depth, int* score) {
    if (!egbb_loaded) return 0;
    const int men = men_on_board();
    const int ply = search_ply;
    if (men > egbb_men_limit() || (men > 4 && depth <= 9)) return 0;
    if (ply < (2 * iteration_depth) / 3 && fifty_counter != 0) return 0;
    int s;
    if (!egbb_probe(&s)) return 0;
    // Won and lost values count from this ply; long wins lose 40 a ply.
    if (s > 9799) s = 9999 - ply;
    if (s < -9799) s = ply - 9999;
    if (s > 9935)
        s -= ply;
    else if (s < -9935)
        s += ply;
    else if (s > 7000 && s < 9935)
        s -= 40 * ply;
    else if (s < -7000 && s > -9935)
        s += 40 * ply;
    *score = s;
    return 1;
}
