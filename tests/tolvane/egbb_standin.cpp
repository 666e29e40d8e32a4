// Stand-in for the outside bitbase library: logs each call's arguments to "egbb_calls.log" in
// the working directory and answers probes from a small table of materials.
// Built without the probe function when STANDIN_WITHOUT_PROBE is defined; with
// STANDIN_UNRESOLVED its load function calls a function that no library defines.
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

const char* const log_name = "egbb_calls.log";
const int not_known        = 99999;

void log_line(const char* text) {
    FILE* f = std::fopen(log_name, "a");
    if (!f) return;
    std::fputs(text, f);
    std::fclose(f);
}

#ifndef STANDIN_WITHOUT_PROBE
// Answers by material: the men's codes in ascending order (1..6 white king, queen, rook,
// bishop, knight, pawn; 7..12 the same for Black), with the score for White.
struct answer {
    const char* codes;
    int white_score;
};
//                          codes        score for White
const answer answers[] = {
    {"1 7", 0}, {"1 2 7", 9990}, {"1 3 7", 7500}, {"1 7 8", -9990}, {"1 7 9", -7500}};
#endif

} // namespace

extern "C" {

#ifdef STANDIN_UNRESOLVED
int standin_function_nowhere_defined(void);
#endif

__attribute__((visibility("default"))) void load_egbb_xmen(const char* path, int cache_bytes,
                                                           int load_type) {
#ifdef STANDIN_UNRESOLVED
    if (standin_function_nowhere_defined() == 0) return;
#endif
    char line[1024];
    std::snprintf(line, sizeof line, "load %s %d %d\n", path, cache_bytes, load_type);
    log_line(line);
}

#ifndef STANDIN_WITHOUT_PROBE
// Logs "probe player pieces c1 c2 .. 0 squares s1 s2 .. ep"; at most 32 men are read.
__attribute__((visibility("default"))) int probe_egbb_xmen(int player, int* pieces, int* squares) {
    char line[1024];
    int used = std::snprintf(line, sizeof line, "probe %d pieces", player);
    int n    = 0;
    while (n < 32 && pieces[n] != 0) n++;
    for (int i = 0; i <= n; ++i)
        used += std::snprintf(line + used, sizeof line - used, " %d", pieces[i]);
    used += std::snprintf(line + used, sizeof line - used, " squares");
    for (int i = 0; i <= n; ++i)
        used += std::snprintf(line + used, sizeof line - used, " %d", squares[i]);
    std::snprintf(line + used, sizeof line - used, "\n");
    log_line(line);

    int sorted[32];
    std::copy(pieces, pieces + n, sorted);
    std::sort(sorted, sorted + n);
    char material[160] = "";
    for (int i = 0; i < n; ++i) {
        char code[8];
        std::snprintf(code, sizeof code, i ? " %d" : "%d", sorted[i]);
        std::strcat(material, code);
    }
    for (const answer& a : answers)
        if (std::strcmp(a.codes, material) == 0)
            return player == 0 ? a.white_score : -a.white_score;
    return not_known;
}
#endif
}
