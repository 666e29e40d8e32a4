// Probes against the solver's test tables: full sweeps in every scheme, hard and soft,
// distance to mate and win/draw/loss, colour swap, caches, value bytes and en passant.
#include "cache.h"
#include "catalogue.h"
#include "gtb.h"
#include "prober.h"
#include "ref_index.h"
#include "table_files.h"
#include "test_tables.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>

namespace {

// Set by main on "--full"; it makes the sweeps denser.
bool full_run = false;

// The five 3-man endgames; a directory holding all five reports both GTB_SOME_3 and
// GTB_COMPLETE_3.
const std::vector<std::string> three_men = {"kqk", "krk", "kbk", "knk", "kpk"};

int sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// Piece codes pawn 1 to king 6. Any other letter gives 7, which the bad-argument test sends on
// purpose.
uint8_t code_of(char letter) {
    switch (letter) {
    case 'p':
        return 1;
    case 'n':
        return 2;
    case 'b':
        return 3;
    case 'r':
        return 4;
    case 'q':
        return 5;
    case 'k':
        return 6;
    default:
        return 7;
    }
}

// A probe position: squares and letters per side, king first.
struct probe_position {
    // Index 0 is White and 1 is Black. An ep of 64 means no en-passant square.
    std::vector<int> squares[2];
    std::string letters[2];
    unsigned stm = 0, ep = 64;
};

// For "kqk" the split at the second 'k' gives White "kq" and Black "k".
probe_position from_ref(const std::string& endgame, const ref_position& p, int side) {
    probe_position q;
    q.squares[0] = p.white;
    q.squares[1] = p.black;
    size_t split = endgame.find('k', 1);
    q.letters[0] = endgame.substr(0, split);
    q.letters[1] = endgame.substr(split);
    q.stm        = (unsigned)side;
    return q;
}

// The same position with colours exchanged and the board turned over.
probe_position swapped(const probe_position& p) {
    probe_position q;
    for (int s = 0; s < 2; s++) {
        q.letters[s] = p.letters[1 - s];
        for (int v : p.squares[1 - s]) q.squares[s].push_back(v ^ 56);
    }
    q.stm = 1 - p.stm;
    q.ep  = p.ep == 64 ? 64 : p.ep ^ 56;
    return q;
}

// A value of 99 in info or plies means the prober left that output unwritten.
struct answer {
    int ok;
    unsigned info, plies;
    bool operator==(const answer& o) const {
        return ok == o.ok && info == o.info && plies == o.plies;
    }
};
std::ostream& operator<<(std::ostream& os, const answer& a) {
    return os << "{" << a.ok << ", info " << a.info << ", plies " << a.plies << "}";
}

enum kind { DTM_HARD, DTM_SOFT, WDL_HARD, WDL_SOFT };

answer probe(const probe_position& p, kind k, unsigned castling = 0) {
    gtb_square_list sqs[2];
    gtb_piece_list pcs[2];
    for (int s = 0; s < 2; s++) {
        size_t i = 0;
        for (; i < p.squares[s].size(); i++) {
            // Each list ends with square 64 and piece code 0.
            sqs[s][i] = (uint32_t)p.squares[s][i];
            pcs[s][i] = code_of(p.letters[s][i]);
        }
        sqs[s][i] = 64;
        pcs[s][i] = 0;
    }
    // Outputs start at 99 so tests can see which ones the call wrote; WDL probes never touch
    // plies.
    answer a{0, 99, 99};
    switch (k) {
    case DTM_HARD:
        a.ok = gtb_probe_dtm_hard(p.stm, p.ep, castling, sqs[0], sqs[1], pcs[0], pcs[1], &a.info,
                                  &a.plies);
        break;
    case DTM_SOFT:
        a.ok = gtb_probe_dtm_soft(p.stm, p.ep, castling, sqs[0], sqs[1], pcs[0], pcs[1], &a.info,
                                  &a.plies);
        break;
    case WDL_HARD:
        a.ok = gtb_probe_wdl_hard(p.stm, p.ep, castling, sqs[0], sqs[1], pcs[0], pcs[1], &a.info);
        break;
    case WDL_SOFT:
        a.ok = gtb_probe_wdl_soft(p.stm, p.ep, castling, sqs[0], sqs[1], pcs[0], pcs[1], &a.info);
        break;
    }
    return a;
}

// Owns a directory list and a started prober with caches.
struct prober {
    char** list = nullptr;
    std::string report;
    prober(const std::string& paths, int scheme = 4, uint64_t cache = 16u << 20,
           int verbosity = 1) {
        list    = gtb_paths_append(gtb_paths_new(), paths.c_str());
        char* r = gtb_start(verbosity, scheme, list);
        report  = r ? r : "(null)";
        gtb_cache_start(cache, 96);
        gtb_stats_clear();
    }
    ~prober() {
        gtb_cache_stop();
        gtb_stop();
        gtb_paths_free(list);
    }
};

std::string dir_for(const std::string& name) {
    return "probe_" + name;
}

// A directory with the 3-man test tables in a scheme.
std::string three_men_dir(int scheme) {
    // Tables are written once per scheme and process; later calls reuse the directory.
    static std::map<int, std::string> made;
    if (made.count(scheme)) return made[scheme];
    std::string d = dir_for("three_" + std::to_string(scheme));
    write_tables(d, three_men, scheme, (uint32_t)scheme * 7 + 1);
    return made[scheme] = d;
}

// Plies are expected only when White mates, and stay 99 for WDL probes.
answer expected(const std::string& endgame, const ref_position& p, int side, bool wdl) {
    int info, plies;
    solved_value(endgame, p, side, &info, &plies);
    return {1, (unsigned)info, wdl ? 99u : info != 1 ? 0u : (unsigned)plies};
}

// Exchanges the mating side; draws, code 3 and plies stay as they are.
answer colour_swapped(answer a) {
    if (a.info == 1)
        a.info = 2;
    else if (a.info == 2)
        a.info = 1;
    return a;
}

// Probes every placement (every stride-th) of an ending both sides to move, in both
// colourings, and compares with the solver.
void sweep(const std::string& endgame, int stride) {
    int men        = (int)endgame.size();
    // Each man takes 6 bits of the key, so kqk has 64^3 keys.
    uint64_t count = 1ull << (6 * men);
    ref_position p;
    p.white.assign(men - 1, 0);
    p.black.assign(1, 0);
    for (int pass = 0; pass < 2; pass++)
        for (uint64_t key = 0; key < count; key += (uint64_t)stride) {
            // Men vary fastest and kings slowest, so that consecutive probes share blocks.
            uint64_t k = key;
            // For kqk the low 6 bits place the queen, the next 6 White's king and the top 6
            // Black's king.
            for (int i = 1; i < men - 1; i++) p.white[i] = (int)(k & 63), k >>= 6;
            p.white[0] = (int)(k & 63), k >>= 6;
            p.black[0] = (int)(k & 63);
            for (int side = 0; side < 2; side++) {
                probe_position q = from_ref(endgame, p, side);
                answer want      = expected(endgame, p, side, false);
                answer want_wdl  = expected(endgame, p, side, true);
                // The first pass checks all four probe kinds on the position; the second checks
                // the colour-swapped board.
                if (pass == 0) {
                    ASSERT_EQ(probe(q, DTM_HARD), want)
                        << endgame << " key " << key << " side " << side;
                    ASSERT_EQ(probe(q, DTM_SOFT), want) << endgame << " key " << key;
                    ASSERT_EQ(probe(q, WDL_HARD), want_wdl) << endgame << " key " << key;
                    ASSERT_EQ(probe(q, WDL_SOFT), want_wdl) << endgame << " key " << key;
                } else {
                    probe_position r = swapped(q);
                    // A soft probe comes first here and must answer fully, which holds only if
                    // earlier probes left the block cached.
                    ASSERT_EQ(probe(r, WDL_SOFT), colour_swapped(want_wdl))
                        << endgame << " key " << key;
                    ASSERT_EQ(probe(r, DTM_HARD), colour_swapped(want))
                        << endgame << " key " << key;
                    ASSERT_EQ(probe(r, WDL_HARD), colour_swapped(want_wdl))
                        << endgame << " key " << key;
                }
            }
        }
}

probe_position kqk_position(const char* wk, const char* q, const char* bk, unsigned stm) {
    probe_position p;
    p.squares[0] = {sq(wk), sq(q)};
    p.squares[1] = {sq(bk)};
    p.letters[0] = "kq";
    p.letters[1] = "k";
    p.stm        = stm;
    return p;
}

} // namespace

TEST(Probe, SweepsEqualTheSolverInEveryScheme) {
    // Scheme 4 gets the dense stride (29, or 1 with --full); the other schemes 211, or 7 with
    // --full.
    for (int scheme : {4, 0, 1, 2, 3, 7, 9}) {
        SCOPED_TRACE("scheme " + std::to_string(scheme));
        prober tb(three_men_dir(scheme), scheme);
        // Only the 3-man tables are present, so the available bits show a complete 3-man set and
        // nothing more.
        ASSERT_EQ(gtb_available_sets(), (unsigned)(GTB_SOME_3 | GTB_COMPLETE_3));
        for (const auto& e : three_men) {
            int stride = scheme == 4 ? (full_run ? 1 : 29) : (full_run ? 7 : 211);
            sweep(e, stride);
            // A failed ASSERT only returns from sweep, so the test stops here itself.
            if (HasFatalFailure()) return;
        }
    }
}

TEST(ProbeSlow, BishopAndKnightSweep) {
    std::string d = dir_for("kbnk");
    write_tables(d, {"kbnk"}, 4);
    // Directories are separated by ';'; the 3-man tables sit beside kbnk.
    prober tb(d + ";" + three_men_dir(4));
    sweep("kbnk", 17);
}

TEST(Probe, KingsOnlyCastlingAndBadArguments) {
    prober tb(three_men_dir(4));
    probe_position kk;
    kk.squares[0] = {sq("e1")};
    kk.squares[1] = {sq("e8")};
    kk.letters[0] = kk.letters[1] = "k";
    for (kind k : {DTM_HARD, DTM_SOFT, WDL_HARD, WDL_SOFT}) {
        // Kings alone need no table: a draw, with plies 0 for DTM and untouched for WDL.
        EXPECT_EQ(probe(kk, k), (answer{1, 0, k <= DTM_SOFT ? 0u : 99u}));
        probe_position adj = kk;
        adj.squares[1]     = {sq("e2")};
        // Adjacent kings give info 3 but still ok 1.
        EXPECT_EQ(probe(adj, k), (answer{1, 3, k <= DTM_SOFT ? 0u : 99u}));
        probe_position q = kqk_position("e1", "d1", "e8", 0);
        // Any castling rights make the probe refuse without writing either output.
        EXPECT_EQ(probe(q, k, 1), (answer{0, 99, 99})) << "castling: out-values untouched";
    }
    struct {
        const char* what;
        std::vector<int> w;
        std::string wl;
    } bad[] = {
        {"six men", {sq("e1"), 1, 2, 3, 4}, "kqqqq"},
        {"square 64", {sq("e1"), 64}, "kq"},
        {"code 7", {sq("e1"), 3}, "kx"},
        {"two kings", {sq("e1"), 3}, "kk"},
        {"no king", {sq("e1"), 3}, "qq"},
    };
    for (auto& b : bad) {
        probe_position p;
        p.squares[0] = b.w;
        p.letters[0] = b.wl;
        p.squares[1] = {sq("h8")};
        p.letters[1] = "k";
        for (kind k : {DTM_HARD, WDL_HARD}) {
            answer a = probe(p, k);
            // Every malformed list is refused with info 3.
            EXPECT_EQ(a.ok, 0) << b.what;
            EXPECT_EQ(a.info, 3u) << b.what;
        }
    }
    // No table: not answered.
    probe_position kqkq = kqk_position("e1", "d1", "e8", 0);
    kqkq.squares[1].push_back(sq("a8"));
    kqkq.letters[1] = "kq";
    // An ending without a table is refused with info 3 and plies 0.
    EXPECT_EQ(probe(kqkq, DTM_HARD), (answer{0, 3, 0}));
}

TEST(Probe, NotStartedAnswersNothing) {
    probe_position q = kqk_position("e1", "d1", "e8", 0);
    // Before any start a probe is refused and sets info 3 and plies 0.
    EXPECT_EQ(probe(q, DTM_HARD), (answer{0, 3, 0}));
    EXPECT_EQ(probe(q, WDL_HARD).ok, 0);
}

TEST(Probe, SoftAnswersOnlyWhatIsCached) {
    prober tb(three_men_dir(4));
    probe_position q = kqk_position("e1", "d1", "e8", 0);
    // Nothing has been read yet, so neither soft probe can answer.
    EXPECT_EQ(probe(q, DTM_SOFT).ok, 0);
    EXPECT_EQ(probe(q, WDL_SOFT).ok, 0);
    answer hard = probe(q, DTM_HARD);
    ASSERT_EQ(hard.ok, 1);
    EXPECT_EQ(hard.info, 1u);
    EXPECT_EQ(probe(q, DTM_SOFT), hard);
    EXPECT_EQ(probe(q, WDL_SOFT).info, 1u) << "answered from the DTM block";
    // Clearing drops the blocks and the hit counts, so the efficiencies read 0.
    gtb_cache_clear();
    EXPECT_EQ(probe(q, DTM_SOFT).ok, 0);
    EXPECT_EQ(probe(q, WDL_SOFT).ok, 0);
    gtb_stats s;
    gtb_stats_read(&s);
    EXPECT_EQ(s.dtm_efficiency, 0.0);
    EXPECT_EQ(s.wdl_efficiency, 0.0);
    // A hard WDL probe reads the block again and fills a WDL block for later soft probes.
    EXPECT_EQ(probe(q, WDL_HARD).info, 1u);
    EXPECT_EQ(probe(q, WDL_SOFT).info, 1u);
}

TEST(Probe, CacheSizesAndReplacement) {
    prober tb(three_men_dir(4));
    struct {
        uint64_t bytes;
        int share;
        // The rows pin the DTM/WDL split for a small budget, shares above and below the usual
        // range, a large budget and a zero budget. Each row keeps at least one 32768-byte DTM
        // block.
        uint64_t dtm, wdl;
    } sizes[] = {
        {100000, 96, 32768, 18 * 4096},
        {100000, 200, 32768, 24 * 4096},
        {100000, -5, 3 * 32768, 0},
        {64ull << 20, 96, 512 * 32768, 12288 * 4096},
        {0, 96, 32768, 0},
    };
    for (auto& c : sizes) {
        gtb_cache_restart(c.bytes, c.share);
        gtb_stats s;
        gtb_stats_read(&s);
        EXPECT_EQ(s.dtm_cache_bytes, c.dtm) << c.bytes << " " << c.share;
        EXPECT_EQ(s.wdl_cache_bytes, c.wdl) << c.bytes << " " << c.share;
    }
    // One DTM block: two blocks in turn are read again each time; two blocks: kept.
    probe_position a = kqk_position("e1", "d1", "e8", 0); // first block of kqk
    probe_position b = kqk_position("e1", "d1", "e8", 1); // Black to move: another block
    for (int blocks : {1, 2}) {
        // All bytes go to DTM: one or two 32768-byte blocks.
        gtb_cache_restart((uint64_t)blocks * 32768 * 128 / 128, 0);
        for (int i = 0; i < 3; i++) {
            ASSERT_EQ(probe(a, DTM_HARD).ok, 1);
            ASSERT_EQ(probe(b, DTM_HARD).ok, 1);
        }
        gtb_stats s;
        gtb_stats_read(&s);
        // One block thrashes, loading on all six probes; two blocks load twice and hit four times.
        EXPECT_EQ(s.blocks_loaded, blocks == 1 ? 6u : 2u);
        EXPECT_EQ(s.dtm_hits, blocks == 1 ? 0u : 4u);
        EXPECT_GT(s.bytes_read, 0u);
    }
    // Two blocks, three in use: the least recently used one goes.
    probe_position c = kqk_position("h8", "a1", "d4", 0); // second block of White to move
    gtb_cache_restart(2 * 32768, 0);
    // The order a, b, a, c, a loads a and b, hits a, loads c by evicting b, then hits a: 3 loads
    // and 2 hits.
    for (const probe_position* p : {&a, &b, &a, &c, &a}) ASSERT_EQ(probe(*p, DTM_HARD).ok, 1);
    gtb_stats s2;
    gtb_stats_read(&s2);
    EXPECT_EQ(s2.blocks_loaded, 3u);
    EXPECT_EQ(s2.dtm_hits, 2u);
    gtb_stop();
    gtb_start(0, 0, tb.list); // plain files: no DTM block below 32768 bytes
    gtb_cache_restart(100000, 96);
    gtb_stats s;
    gtb_stats_read(&s);
    EXPECT_EQ(s.dtm_cache_bytes, 0u);
}

// Without caches: plain files are read byte by byte, compressed files cannot answer and their
// endgame becomes unavailable until a restart.
TEST(Probe, NoCaches) {
    // White's king b6 and queen h7 against Black's king a8, White to move.
    ref_position p{{sq("b6"), sq("h7")}, {sq("a8")}};
    answer want = expected("kqk", p, 0, false);
    {
        prober tb(three_men_dir(0), 0);
        // Stopping the cache inside the started prober leaves plain scheme 0 files readable
        // directly.
        gtb_cache_stop();
        EXPECT_EQ(gtb_cache_enabled(), 0);
        probe_position q = from_ref("kqk", p, 0);
        EXPECT_EQ(probe(q, DTM_HARD), want);
        EXPECT_EQ(probe(q, DTM_SOFT).ok, 0);
        EXPECT_EQ(probe(q, WDL_HARD), expected("kqk", p, 0, true));
        EXPECT_EQ(probe(q, WDL_SOFT).ok, 0);
    }
    prober tb(three_men_dir(4), 4);
    gtb_cache_stop();
    probe_position q = from_ref("kqk", p, 0);
    EXPECT_EQ(probe(q, DTM_SOFT).ok, 0);
    // A compressed table fails without a cache, and the failure marks the endgame unavailable.
    EXPECT_EQ(probe(q, DTM_HARD).ok, 0);
    gtb_cache_start(1 << 20, 96);
    EXPECT_EQ(probe(q, DTM_HARD).ok, 0) << "unavailable until a restart";
    // The restart clears the unavailable mark, and the cache is still running.
    gtb_restart(0, 4, tb.list);
    EXPECT_EQ(probe(q, DTM_HARD), want);
}

// Stored bytes 0..255 through a plain file of kqk: every byte decodes as the test's table
// says, for both sides to move.
TEST(Probe, EveryStoredByteDecodes) {
    std::string d = dir_for("bytes");
    make_directory(d);
    uint64_t max    = ref_max_index("kqk");
    bytes values[2] = {bytes(max, 0), bytes(max, 0)};
    std::vector<std::pair<ref_position, uint64_t>> chosen;
    // The key puts White's king in bits 0..5, Black's king in bits 6..11 and the queen in bits
    // 12..17. The step of 97 scatters positions, and only the first position per index is kept.
    for (int key = 0; key < 64 * 64 * 64 && chosen.size() < 256; key += 97) {
        ref_position p{{key & 63, (key >> 12) & 63}, {(key >> 6) & 63}};
        uint64_t i;
        if (!ref_index("kqk", p, &i)) continue;
        bool used = false;
        for (auto& c : chosen) used |= c.second == i;
        if (!used) chosen.push_back({p, i});
    }
    ASSERT_EQ(chosen.size(), 256u);
    for (int v = 0; v < 256; v++)
        values[0][chosen[v].second] = values[1][chosen[v].second] = (uint8_t)v;
    for (int scheme : {0, 3}) {
        write_file(table_path(d, "kqk", scheme), table_image(scheme, values[0], values[1], 5));
        prober tb(d, scheme);
        for (int v = 0; v < 256; v++)
            for (int side = 0; side < 2; side++) {
                answer a = probe(from_ref("kqk", chosen[v].first, side), DTM_HARD);
                ASSERT_EQ(a.ok, 1);
                // Bytes 0 and 3 decode to info 0 and 3 with plies 0; every other byte must
                // round-trip through store_byte.
                if (v == 0 || v == 3) {
                    EXPECT_EQ(a, (answer{1, (unsigned)v, 0}));
                } else {
                    EXPECT_EQ(store_byte(side, (int)a.info, (int)a.plies), v)
                        << v << " side " << side;
                }
                answer w = probe(from_ref("kqk", chosen[v].first, side), WDL_HARD);
                EXPECT_EQ(w.info, a.info);
            }
        answer a252 = probe(from_ref("kqk", chosen[252].first, 1), DTM_HARD);
        // Byte 252 with Black to move decodes as White mates in 254 plies.
        EXPECT_EQ(a252, (answer{1, 1, 254}));
    }
}

// En passant: constant test tables for kpkp (plain value q) and kpk (value after the
// capture c) hit each cell of the merge rule, for either side to move.
TEST(Probe, EnPassantMerge) {
    std::string d = dir_for("ep");
    make_directory(d);
    // Codes as (info, plies); the capture adds one ply to a mate.
    struct cell {
        unsigned stm;
        // Each row lists the plain kpkp value q and the post-capture value c, with the plies
        // counted before the capture's own ply.
        int q_info, q_plies, c_info, c_plies; // c before the capture's ply
        int want_info, want_plies;
    };
    // White to move: kpkp stored for White to move, kpk for Black to move after exd6.
    // Black to move: after dxe3 the kpk table answers with colours swapped.
    const cell cells[] = {
        // stm q            c            result
        {0, 0, 0, 0, 0, 0, 0}, // draw / draw: c
        {0, 1, 9, 0, 0, 1, 9}, // q White mates, c draw: q
        {0, 2, 8, 0, 0, 0, 0}, // q Black mates, c draw: c
        {0, 0, 0, 1, 4, 1, 5}, // c White mates: c
        {0, 1, 9, 1, 4, 1, 5}, // both White: the shorter
        {0, 1, 3, 1, 4, 1, 3}, // both White: the shorter
        {0, 2, 8, 1, 4, 1, 5}, // q Black mates, c White: c
        {0, 0, 0, 2, 5, 0, 0}, // c Black mates, q draw: q
        {0, 1, 9, 2, 5, 1, 9}, // c Black mates, q White: q
        {0, 2, 8, 2, 5, 2, 8}, // both Black: the longer
        {0, 2, 4, 2, 5, 2, 6}, // both Black: the longer
        {1, 0, 0, 0, 0, 0, 0}, // Black to move: draw / draw
        {1, 2, 9, 0, 0, 2, 9}, // q Black mates: q
        {1, 1, 8, 0, 0, 0, 0}, // q White mates, c draw: c
        {1, 1, 8, 2, 4, 2, 5}, // c Black mates: c
        {1, 2, 9, 2, 4, 2, 5}, // both Black: the shorter
        {1, 2, 3, 2, 4, 2, 3}, // both Black: the shorter
        {1, 1, 8, 1, 5, 1, 8}, // both White: the longer
        {1, 1, 4, 1, 5, 1, 6}, // both White: the longer
        {1, 0, 0, 1, 5, 0, 0}, // c White mates, q draw: q
    };
    for (const cell& c : cells) {
        SCOPED_TRACE("cell stm " + std::to_string(c.stm) + " q " + std::to_string(c.q_info) + "/" +
                     std::to_string(c.q_plies) + " c " + std::to_string(c.c_info) + "/" +
                     std::to_string(c.c_plies));
        // kpkp's side to move is the prober's stm; kpk after the capture: White's pawn and
        // Black to move for stm 0; for stm 1 the swapped kpk has Black (the capturer) as
        // White and White to move as Black to move.
        int q_byte = store_byte((int)c.stm, c.q_info, c.q_plies);
        int c_info = c.c_info, c_side = 1;
        // The swapped kpk exchanges the mating side, so codes 1 and 2 trade places (3 - info); a
        // draw stays 0.
        if (c.stm == 1 && c_info) c_info = 3 - c_info;
        int c_byte = store_byte(c_side, c_info, c.c_plies);
        ASSERT_LT(q_byte, 256);
        ASSERT_LT(c_byte, 256);
        // Every index of each table holds the same byte, so the exact squares do not matter.
        uint64_t kpkp = ref_max_index("kpkp"), kpk = ref_max_index("kpk");
        write_file(table_path(d, "kpkp", 7),
                   table_image(7, bytes(kpkp, (uint8_t)q_byte), bytes(kpkp, (uint8_t)q_byte), 9));
        write_file(table_path(d, "kpk", 7),
                   table_image(7, bytes(kpk, (uint8_t)c_byte), bytes(kpk, (uint8_t)c_byte), 9));
        prober tb(d, 7);
        probe_position p;
        p.letters[0] = "kp";
        p.letters[1] = "kp";
        p.stm        = c.stm;
        // With White to move, Black's pawn has just stepped d7-d5 and White's e5 pawn may take on
        // d6. With Black to move, White stepped e2-e4 and Black's d4 pawn takes on e3.
        if (c.stm == 0) {
            p.squares[0] = {sq("h1"), sq("e5")};
            p.squares[1] = {sq("a8"), sq("d5")};
            p.ep         = (unsigned)sq("d6");
        } else {
            p.squares[0] = {sq("h1"), sq("e4")};
            p.squares[1] = {sq("a8"), sq("d4")};
            p.ep         = (unsigned)sq("e3");
        }
        answer want{1, (unsigned)c.want_info, (unsigned)c.want_plies};
        EXPECT_EQ(probe(p, DTM_HARD), want);
        EXPECT_EQ(probe(p, WDL_HARD), (answer{1, want.info, 99}));
        probe_position no_ep = p;
        no_ep.ep             = 64;
        // Without an ep square the plain kpkp value answers.
        EXPECT_EQ(probe(no_ep, DTM_HARD), (answer{1, (unsigned)c.q_info, (unsigned)c.q_plies}));
        // A square that no double step explains is ignored.
        probe_position wrong = p;
        // d3 and e6 lie on the wrong rank for the side that just moved.
        wrong.ep             = c.stm == 0 ? (unsigned)sq("d3") : (unsigned)sq("e6");
        EXPECT_EQ(probe(wrong, DTM_HARD), probe(no_ep, DTM_HARD));
    }
}

// Two pawns beside the double-stepped pawn: both captures are tried, whichever is listed
// first.
TEST(Probe, EnPassantTriesBothCaptures) {
    std::string d = dir_for("ep2");
    make_directory(d);
    uint64_t kppkp = ref_max_index("kppkp"), kppk = ref_max_index("kppk");
    write_file(table_path(d, "kppkp", 7), table_image(7, bytes(kppkp, 0), bytes(kppkp, 0), 3));
    for (const char* winner : {"c5", "e5"}) {
        SCOPED_TRACE(winner);
        // After the winning capture: pawns d6 and the other one, Black to move, White mates
        // in 2 plies; every other kppk position a draw.
        bytes black_to_move(kppk, 0);
        // Only the position after the chosen capture wins, so the answer shows that capture was
        // tried.
        int other = std::string(winner) == "c5" ? sq("e5") : sq("c5");
        uint64_t i;
        ASSERT_TRUE(ref_index("kppk", {{sq("h1"), sq("d6"), other}, {sq("a8")}}, &i));
        // Mate in 2 after the capture becomes mate in 3 plies counted from the position before it.
        black_to_move[i] = (uint8_t)store_byte(1, 1, 2);
        write_file(table_path(d, "kppk", 7), table_image(7, bytes(kppk, 0), black_to_move, 3));
        prober tb(d, 7);
        for (bool c_first : {true, false}) {
            probe_position p;
            p.letters[0] = "kpp";
            p.letters[1] = "kp";
            // Both listing orders of White's pawns must give the same answer.
            p.squares[0] = c_first ? std::vector<int>{sq("h1"), sq("c5"), sq("e5")}
                                   : std::vector<int>{sq("h1"), sq("e5"), sq("c5")};
            p.squares[1] = {sq("a8"), sq("d5")};
            p.ep         = (unsigned)sq("d6");
            EXPECT_EQ(probe(p, DTM_HARD), (answer{1, 1, 3}));
        }
    }
}

// Damaged files: each gives no answer, never a wrong one, and the endgame stays
// unavailable until a restart.
TEST(Probe, DamagedFilesGiveNoAnswer) {
    const bytes& w   = stored_values("kqk", 0);
    const bytes& b   = stored_values("kqk", 1);
    const bytes good = table_image(4, w, b, 2);
    // The word at byte 32 holds the end of the offset table: 40 + 4 * 5 = 60, for five offsets at
    // bytes 40..56.
    ASSERT_EQ(get_u32(good, 32), 40u + 4 * 5);
    auto with = [&](auto change) {
        bytes f = good;
        change(f);
        return f;
    };
    // Puts the second offset at the first plus size, then raises later offsets to at least that
    // value so they stay non-decreasing.
    auto block_size = [](bytes& f, uint32_t size) {
        put_u32(f, 44, get_u32(f, 40) + size);
        for (int k = 2; k <= 4; k++)
            put_u32(f, 40 + 4 * k, std::max(get_u32(f, 40 + 4 * k), get_u32(f, 44)));
    };
    struct fixture {
        const char* what;
        bytes file;
        // Marks files whose header passes the start-time check, so a restart can try the table
        // again.
        bool start_complete; // block-offset table accepted at start
        int scheme = 4;
    } fixtures[] = {
        {"truncated header", bytes(good.begin(), good.begin() + 20), false},
        {"small word 8", with([](bytes& f) { put_u32(f, 32, 36); }), false},
        {"word 8 not the offset count", with([](bytes& f) { put_u32(f, 32, 40 + 4 * 4); }), false},
        {"short offset table", bytes(good.begin(), good.begin() + 48), false},
        {"decreasing offsets", with([](bytes& f) { put_u32(f, 48, get_u32(f, 44) - 1); }), false},
        {"offset inside the table", with([](bytes& f) { put_u32(f, 40, 20); }), false},
        {"block size 0", with([&](bytes& f) { block_size(f, 0); }), true},
        {"block size 1", with([&](bytes& f) { block_size(f, 1); }), true},
        {"block size 65537", with([&](bytes& f) { block_size(f, 65537); }), true},
        {"truncated blocks", bytes(good.begin(), good.begin() + (long)get_u32(good, 40) + 30),
         true},
        {"corrupt stream",
         [&] {
             bytes f = table_image(3, w, b, 2);
             // Every seventh byte of the first scheme-3 block, from its fourth byte on, is flipped
             // with 0xa5.
             for (uint32_t i = get_u32(f, 40) + 3; i < get_u32(f, 44); i += 7) f[i] ^= 0xa5;
             return f;
         }(),
         true, 3},
        {"early end marker", with([&](bytes& f) {
             bytes first(w.begin(), w.begin() + 16384);
             // Encodes only 9000 of the block's 16384 values but writes 16384 into the 8-byte size
             // at bytes 6..13, so the stream ends early.
             bytes early = lzma86_encode(bytes(first.begin(), first.begin() + 9000), false, true);
             for (int i = 0; i < 8; i++) early[6 + i] = (uint8_t)(16384ull >> (8 * i));
             // Keeps the 60-byte header and offsets; a zero byte and the short stream form the new
             // first block, and later blocks shift by delta.
             bytes rebuilt(f.begin(), f.begin() + 40 + 20);
             std::vector<uint32_t> offsets;
             offsets.push_back((uint32_t)rebuilt.size());
             rebuilt.push_back(0);
             rebuilt.insert(rebuilt.end(), early.begin(), early.end());
             uint32_t delta = (uint32_t)rebuilt.size() - get_u32(f, 44);
             rebuilt.insert(rebuilt.end(), f.begin() + get_u32(f, 44), f.end());
             put_u32(rebuilt, 40, offsets[0]);
             for (int k = 1; k <= 4; k++)
                 put_u32(rebuilt, 40 + 4 * k, get_u32(f, 40 + 4 * k) + delta);
             f = rebuilt;
         }),
         true},
    };
    probe_position in_first_block = kqk_position("e1", "d1", "e8", 0);
    probe_position elsewhere      = kqk_position("e1", "d1", "e8", 1);
    for (const fixture& fx : fixtures) {
        SCOPED_TRACE(fx.what);
        std::string d = dir_for("damaged");
        make_directory(d);
        write_file(table_path(d, "kqk", fx.scheme), fx.file);
        prober tb(d, fx.scheme);
        // Only kqk is in the directory, so the 3-man set is partial.
        EXPECT_EQ(gtb_available_sets(), (unsigned)GTB_SOME_3) << "four 3-man tables are missing";
        for (kind k : {WDL_HARD, DTM_HARD, DTM_SOFT}) {
            answer a = probe(in_first_block, k);
            EXPECT_EQ(a.ok, 0);
            EXPECT_EQ(a.info, 3u);
        }
        // Now unavailable, also for positions of other blocks.
        EXPECT_EQ(probe(elsewhere, DTM_HARD).ok, 0);
        if (fx.start_complete) {
            // After a restart the table is tried again (and fails again).
            char* r = gtb_restart(0, fx.scheme, tb.list);
            // A restart at verbosity 0 returns no report.
            EXPECT_EQ(r, nullptr);
            gtb_cache_restart(16u << 20, 96);
            EXPECT_EQ(probe(in_first_block, DTM_HARD).ok, 0);
        }
    }
    // The good file answers, and a restart after a failed probe tries it again.
    std::string d = dir_for("damaged");
    write_file(table_path(d, "kqk", 4), good);
    prober tb(d);
    // The directory holds the good file again, so a fresh start answers.
    EXPECT_EQ(probe(in_first_block, DTM_HARD).ok, 1);
}

TEST(Prober, StartReports) {
    std::string three = three_men_dir(4);
    std::string empty = dir_for("empty");
    make_directory(empty);
    std::string partial = dir_for("partial");
    make_directory(partial);
    for (const char* e : {"kqk", "krk", "kbk", "knk"})
        write_file(table_path(partial, e, 4),
                   table_image(4, stored_values(e, 0), stored_values(e, 1), 1));
    // The expected reports are built from these exact lines.
    const std::string head = "info string GTB probe version 0.4\n";
    const std::string init =
        "info string GTB initialization\ninfo string GTB Compression Scheme = 4\n";
    const std::string failed = "info string GTB Compression Indexes = **FAILED**\n";
    struct {
        const char* what;
        std::string paths;
        bool null_list;
        int verbosity;
        std::string report;
        unsigned bits;
    } cases[] = {
        {"no list", "", true, 1, head + "info string GTB PATHS not initialized\n" + init + failed,
         0},
        {"empty directory", empty, false, 1,
         head + "info string GTB main path: " + empty + "\n" + init + failed, 0},
        {"path list a;;b;", empty + ";;" + three + ";", false, 1,
         head + "info string GTB main path: " + empty + "\ninfo string GTB path #1: " + three +
             "\n" + init +
             "info string GTB Compression Indexes (3-pc) = PASSED\n"
             "info string GTB Compression Indexes (4-pc) = **FAILED**\n"
             "info string GTB Compression Indexes (5-pc) = **FAILED**\n",
         GTB_SOME_3 | GTB_COMPLETE_3},
        {"one 3-man table missing", partial, false, 1,
         head + "info string GTB main path: " + partial + "\n" + init +
             "info string GTB Compression Indexes (3-pc) = **FAILED**\n"
             "info string GTB Compression Indexes (4-pc) = **FAILED**\n"
             "info string GTB Compression Indexes (5-pc) = **FAILED**\n",
         GTB_SOME_3},
        {"verbosity 0", three, false, 0, "(null)", GTB_SOME_3 | GTB_COMPLETE_3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The null-list case passes no path list at all.
        char** list = c.null_list ? nullptr : gtb_paths_append(gtb_paths_new(), c.paths.c_str());
        char* r     = gtb_start(c.verbosity, 4, list);
        EXPECT_EQ(r ? std::string(r) : "(null)", c.report);
        // The start counts as started even when no tables are found.
        EXPECT_EQ(gtb_is_started(), 1);
        EXPECT_EQ(gtb_available_sets(), c.bits);
        if (!c.null_list)
            EXPECT_STREQ(gtb_first_path(), list[0]);
        else
            EXPECT_EQ(gtb_first_path(), nullptr);
        gtb_stop();
        EXPECT_EQ(gtb_is_started(), 0);
        gtb_paths_free(list);
    }
}

TEST(Prober, StartTwiceStopsFirstAndLongNamesAreCut) {
    std::string three = three_men_dir(4);
    char** list       = gtb_paths_append(gtb_paths_new(), three.c_str());
    ASSERT_NE(gtb_start(1, 4, list), nullptr);
    ASSERT_NE(gtb_start(1, 4, list), nullptr) << "a second start stops the first";
    EXPECT_EQ(gtb_available_sets(), (unsigned)(GTB_SOME_3 | GTB_COMPLETE_3));
    gtb_stop();
    gtb_paths_free(list);

    std::string long_dir(1000, 'x');
    std::string text;
    // Thirty names of over 1000 bytes each overflow the report.
    for (int i = 0; i < 30; i++) text += long_dir + std::to_string(i) + ";";
    list    = gtb_paths_append(gtb_paths_new(), text.c_str());
    char* r = gtb_start(1, 4, list);
    ASSERT_NE(r, nullptr);
    std::string report = r;
    // The report is cut to at most 4095 bytes, and each line to 255 bytes including its newline.
    EXPECT_LE(report.size(), 4095u);
    size_t start = 0;
    for (size_t nl; (nl = report.find('\n', start)) != std::string::npos; start = nl + 1)
        EXPECT_LE(nl - start + 1, 255u);
    gtb_stop();
    gtb_paths_free(list);

    // A path containing % directives must appear verbatim in the report.
    list = gtb_paths_append(gtb_paths_new(), "%s%n%d");
    r    = gtb_start(1, 4, list);
    EXPECT_NE(std::string(r).find("info string GTB main path: %s%n%d\n"), std::string::npos);
    gtb_stop();
    EXPECT_EQ(gtb_start(1, 12, list) != nullptr, true);
    // Scheme 12 still returns a report, but the prober does not start.
    EXPECT_EQ(gtb_is_started(), 0) << "scheme outside the suffix table";
    gtb_paths_free(list);
}

TEST(Prober, PoolSizeFromOpenFileLimit) {
    struct {
        int limit, before, after;
    } cases[] = {{8, 4, 4},  {9, 4, 4},    {37, 4, 4},   {38, 4, 32},
                 {-1, 4, 4}, {20, 32, 32}, {38, 32, 32}, {3, 32, 4}};
    for (auto& c : cases) {
        gtb_open_slots = c.before;
        gtb_size_pool(c.limit);
        EXPECT_EQ(gtb_open_slots, c.after) << c.limit;
    }
    // The slot count is global, so it is reset for the later tests.
    gtb_open_slots = 4;
}

TEST(Prober, RestartsKeepDescriptorsAndMemoryFlat) {
    auto open_fds = [] {
        int n = 0;
        // Counts descriptors through /proc/self/fd up to 4096 entries, one readlink per number.
        for (int fd = 0; fd < 4096; fd++) {
            std::string p = "/proc/self/fd/" + std::to_string(fd);
            char buf[8];
            if (readlink(p.c_str(), buf, sizeof buf) >= 0) n++;
        }
        return n;
    };
    std::string a = three_men_dir(4), b = dir_for("empty");
    make_directory(b);
    char** list = gtb_paths_append(gtb_paths_new(), a.c_str());
    gtb_start(1, 4, list);
    gtb_cache_start(1 << 20, 96);
    int fds         = open_fds();
    uint64_t memory = gtb_offsets_memory();
    EXPECT_GT(memory, 0u);
    for (int i = 0; i < 40; i++) {
        gtb_paths_free(list);
        // Alternates between a list with an empty directory first and a plain list, and varies the
        // cache size from 1 to 3 MiB.
        list = gtb_paths_append(gtb_paths_new(), (i % 2 ? a : b + ";" + a).c_str());
        gtb_restart(1, 4, list);
        gtb_cache_restart((uint64_t)(1 + i % 3) << 20, 96);
        probe(kqk_position("e1", "d1", "e8", 0), DTM_HARD);
    }
    // After 40 restarts the descriptor count and the offset memory must equal their first values.
    EXPECT_EQ(open_fds(), fds);
    EXPECT_EQ(gtb_offsets_memory(), memory);
    gtb_cache_stop();
    gtb_stop();
    gtb_paths_free(list);
    // Stopping frees all offset memory.
    EXPECT_EQ(gtb_offsets_memory(), 0u);
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]) == "--full") full_run = true;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
