// Tablebase glue: prober start, restart and stop from the settings, the availability report,
// probe arguments from the board and search scores from the answers.
#include "tablebases.h"

#include <cstdio>

#include "board.h"
#include "engine_state.h"
#include "gtb.h"
#include "settings.h"

char** egtb_path_list = nullptr;

namespace {

constexpr int compression_scheme = 4;
constexpr int wdl_share          = 96; // 128ths of the cache for win/draw/loss blocks
constexpr int wdl_plies          = 2999;

// Prints the prober's report as it is (it holds user paths, so it is never a format).
void print_report(const char* report) {
    if (report) std::printf("%s", report);
}

// Availability lines, one pair per size:
//   bits        found                      none found               complete
//   0x1 / 0x2   "Some 3-pc TBs available"  "No 3-pc TBs available"  "3-pc TBs complete"
//   0x4 / 0x8   ... 4-pc ...
//   0x10 / 0x20 ... 5-pc ...
// egtb_men becomes the largest complete size (2 with none), and egtb_enabled is 1 while the
// prober runs with at least the 3-man set complete.
void report_availability() {
    const unsigned bits = gtb_available_sets();
    egtb_men            = 2;
    for (int men = 3; men <= 5; men++) {
        const unsigned some = 1u << (2 * (men - 3)), complete = some << 1;
        std::printf((bits & some) ? "Some %d-pc TBs available\n" : "No %d-pc TBs available\n", men);
        if (bits & complete) {
            std::printf("%d-pc TBs complete\n", men);
            egtb_men = men;
        }
    }
    egtb_enabled = gtb_is_started() && egtb_men > 2 ? 1 : 0;
}

// True when both block caches hold memory.
bool caches_on() {
    gtb_stats stats;
    gtb_stats_read(&stats);
    return stats.dtm_cache_bytes > 0 && stats.wdl_cache_bytes > 0;
}

// Starts (or restarts) the block caches at the cache setting. A size whose memory cannot be
// had is halved until it can; the setting then holds the size used. Returns the size asked.
int start_caches(bool restart) {
    const int asked = engine_settings.egtb_cache_size;
    for (int mb = asked;; mb /= 2) {
        const uint64_t bytes = egtb_cache_bytes(mb);
        if (restart)
            gtb_cache_restart(bytes, wdl_share);
        else
            gtb_cache_start(bytes, wdl_share);
        engine_settings.egtb_cache_size = mb;
        if (mb <= 0 || caches_on()) break;
    }
    return asked;
}

// Says the cache size used when it is not the one asked for.
void report_cache_size(int asked) {
    const int used = engine_settings.egtb_cache_size;
    if (used == asked) return;
    std::printf("%s Tablebases cache of %d Mb cannot be allocated, %d Mb used.\n",
                protocol_mode == PROTOCOL_XBOARD ? "#" : "info string", asked, used);
}

// Swaps the board's castling bits end for end: 1 -> 8, 2 -> 4, 4 -> 2, 8 -> 1.
unsigned reversed_castling(int rights) {
    unsigned r = 0;
    for (int bit = 0; bit < 4; bit++)
        if (rights & (1 << bit)) r |= 8u >> bit;
    return r;
}

// Adds a score's distance from the root: wins shrink and losses grow by the ply.
int from_root(int s, int ply) {
    return s > 0 ? s - ply : (s < 0 ? s + ply : 0);
}

} // namespace

uint64_t egtb_cache_bytes(int mb) {
    return mb <= 0 ? 0 : static_cast<uint64_t>(mb) << 20;
}

void egtb_init() {
    // A list left from a start that did not take is replaced.
    if (gtb_is_started()) gtb_stop();
    egtb_path_list = gtb_paths_free(egtb_path_list);
    egtb_path_list = gtb_paths_new();
    if (!egtb_path_list) std::printf("Error here... %d\n", 65);
    egtb_path_list = gtb_paths_append(egtb_path_list, engine_settings.egtb_path);
    if (!egtb_path_list) std::printf("Error here... %d\n", 67);
    const char* report = gtb_start(1, compression_scheme, egtb_path_list);
    const int asked    = start_caches(false);
    gtb_stats_clear();
    print_report(report);
    report_cache_size(asked);
    report_availability();
}

void egtb_restart() {
    // The running prober still refers to the old names until it is stopped.
    char** list        = gtb_paths_append(gtb_paths_new(), engine_settings.egtb_path);
    const char* report = gtb_restart(1, compression_scheme, list);
    gtb_paths_free(egtb_path_list);
    egtb_path_list  = list;
    const int asked = start_caches(true);
    print_report(report);
    report_cache_size(asked);
    report_availability();
}

void egtb_close() {
    gtb_cache_stop();
    gtb_stop();
    egtb_path_list = gtb_paths_free(egtb_path_list);
    egtb_enabled   = 0;
}

void egtb_apply_settings() {
    if (engine_settings.use_egtb == 1) {
        if (gtb_is_started())
            egtb_restart();
        else
            egtb_init();
    } else if (gtb_is_started()) {
        egtb_close();
    }
}

void egtb_shutdown() {
    if (gtb_is_started() || egtb_path_list || gtb_cache_enabled()) egtb_close();
}

int egtb_fill_args(egtb_probe_args* a) {
    a->stm      = side_to_move == WHITE ? 0u : 1u;
    a->ep       = ep_square < 0 ? 64u : static_cast<unsigned>(ep_square ^ 56);
    a->castling = reversed_castling(castle_rights);
    int white = 0, black = 0;
    for (int sq = 0; sq < 64; sq++) {
        if (board_color[sq] == NO_COLOR) continue;
        const bool is_white = board_color[sq] == WHITE;
        int& n              = is_white ? white : black;
        if (n >= 16) return 0;
        (is_white ? a->white_squares : a->black_squares)[n] = static_cast<uint32_t>(sq ^ 56);
        (is_white ? a->white_pieces : a->black_pieces)[n] =
            static_cast<uint8_t>(board_piece[sq] + 1);
        n++;
    }
    a->white_squares[white] = a->black_squares[black] = 64;
    a->white_pieces[white] = a->black_pieces[black] = 0;
    return 1;
}

int egtb_score_of(unsigned info, unsigned plies, int white_to_move, int* score) {
    const int p = static_cast<int>(plies);
    if (info == GTB_DRAW)
        *score = 0;
    else if (info == GTB_WHITE_MATES)
        *score = white_to_move ? 9999 - p : p - 9999;
    else if (info == GTB_BLACK_MATES)
        *score = white_to_move ? p - 9999 : 9999 - p;
    else
        return 0;
    return 1;
}

int egtb_probe(int* score, int kind) {
    egtb_probe_args a;
    if (!egtb_fill_args(&a)) return 0;
    unsigned info = GTB_ILLEGAL, plies = 0;
    int answered = 0;
    switch (kind) {
    case EGTB_DTM_HARD:
        answered = gtb_probe_dtm_hard(a.stm, a.ep, a.castling, a.white_squares, a.black_squares,
                                      a.white_pieces, a.black_pieces, &info, &plies);
        break;
    case EGTB_DTM_SOFT:
        answered = gtb_probe_dtm_soft(a.stm, a.ep, a.castling, a.white_squares, a.black_squares,
                                      a.white_pieces, a.black_pieces, &info, &plies);
        break;
    case EGTB_WDL_HARD:
        answered = gtb_probe_wdl_hard(a.stm, a.ep, a.castling, a.white_squares, a.black_squares,
                                      a.white_pieces, a.black_pieces, &info);
        plies    = wdl_plies;
        break;
    case EGTB_WDL_SOFT:
        answered = gtb_probe_wdl_soft(a.stm, a.ep, a.castling, a.white_squares, a.black_squares,
                                      a.white_pieces, a.black_pieces, &info);
        plies    = wdl_plies;
        break;
    default:
        return 0;
    }
    if (!answered) return 0;
    return egtb_score_of(info, plies, a.stm == 0, score);
}

int egtb_search_probe(int alpha, int beta, int depth, int pv_node, int* score) {
    const int ply = search_ply;
    int s         = 0;
    int got       = ply == 1 && egtb_probe(&s, EGTB_DTM_HARD);
    if (!got) {
        const bool near_mate = beta > 9798 || alpha < -9798;
        const bool important = pv_node || depth > 7;
        if (!important)
            got = egtb_probe(&s, near_mate ? EGTB_DTM_SOFT : EGTB_WDL_SOFT);
        else if (!near_mate)
            got = egtb_probe(&s, EGTB_WDL_HARD) || egtb_probe(&s, EGTB_WDL_SOFT);
        else
            got = egtb_probe(&s, EGTB_DTM_HARD) || egtb_probe(&s, EGTB_DTM_SOFT);
    }
    if (!got) return 0;
    *score = from_root(s, ply);
    return 1;
}

int egtb_quiescence_probe(int alpha, int beta, int* score) {
    if (!egtb_enabled || men_on_board() > egtb_men) return 0;
    const int ply = search_ply;
    const int kind =
        alpha < ply - 9998 ? EGTB_DTM_SOFT : (beta < 9999 - ply ? EGTB_WDL_SOFT : EGTB_DTM_SOFT);
    int s;
    if (!egtb_probe(&s, kind)) return 0;
    *score = from_root(s, ply);
    return 1;
}
