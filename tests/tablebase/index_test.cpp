// Position indexing against the test-side indexer: tables, worked examples, symmetries,
// refusals, and an enumeration of every scheme (sampled unless run with --full).
#include "catalogue.h"
#include "indexing.h"
#include "ref_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

namespace {

// Set by main when "--full" is among the arguments. It raises the random positions per endgame
// from 400 to 20000 and the enumeration budget from 60000 to 6500000 placements.
bool full_run = false;

// Constructing the namespace-scope object below runs both initialisers before main, so every test
// finds the index tables and the catalogue filled.
struct tables_ready {
    tables_ready() {
        gtb_index_tables_init();
        gtb_catalogue_init();
    }
};
const tables_ready ready;

// Square number with a1 = 0, files step by 1 and ranks by 8; for example "e2" gives 4 + 8 * 1 =
// 12.
int sq(const char* name) {
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

// Prober index of a position given in name order (that is the prober's sorted order).
bool prober_index(int id, const ref_position& p, uint64_t* index) {
    // Room for a king and up to four men plus the 64 that ends each list.
    uint32_t w[6], b[6];
    size_t i = 0;
    for (; i < p.white.size(); i++) w[i] = (uint32_t)p.white[i];
    w[i] = 64;
    for (i = 0; i < p.black.size(); i++) b[i] = (uint32_t)p.black[i];
    b[i] = 64;
    uint32_t v;
    // The catalogue entry's index function reports success with a nonzero result.
    int ok = gtb_endgames[id].index_fn(w, b, &v);
    if (!ok) {
        // A refusal must also leave the out-value at UINT32_MAX, so callers can tell it from a
        // real index.
        EXPECT_EQ(v, UINT32_MAX);
        return false;
    }
    *index = v;
    return true;
}

// Linear search by name, giving -1 when the name is not in the catalogue.
int find_id(const std::string& name) {
    for (int i = 0; i < GTB_ENDGAMES; i++)
        if (name == gtb_endgames[i].name) return i;
    return -1;
}

// Letters of each side without the king.
std::string white_men(const std::string& e) {
    // For "kqrkp" the second 'k' is at 3, so White's men are "qr" and Black's are "p".
    return e.substr(1, e.find('k', 1) - 1);
}
std::string black_men(const std::string& e) {
    return e.substr(e.find('k', 1) + 1);
}

// Squares come king first, then the men in name order, matching prober_index. With pawn_ranks
// pawns stay on squares 8..55; otherwise any of 64. Men may share squares, so refusals are
// exercised too.
ref_position random_position(const std::string& e, std::mt19937& rng, bool pawn_ranks) {
    auto pick = [&](char c) {
        if (c == 'p' && pawn_ranks) return 8 + (int)(rng() % 48);
        return (int)(rng() % 64);
    };
    ref_position p;
    p.white.push_back(pick('k'));
    for (char c : white_men(e)) p.white.push_back(pick(c));
    p.black.push_back(pick('k'));
    for (char c : black_men(e)) p.black.push_back(pick(c));
    return p;
}

// Takes the position by value and returns the copy with f applied to every square of both sides.
template <class F> ref_position map_squares(ref_position p, F f) {
    for (int& s : p.white) s = f(s);
    for (int& s : p.black) s = f(s);
    return p;
}

} // namespace

// The catalogue must list the 145 endgames in the test's order, with each id equal to its slot and
// each max_index equal to the reference size of its scheme. Entry 145 is a terminator with a null
// name, and the 145 endgames share 25 schemes.
TEST(Index, CatalogueMatchesTestNames) {
    const auto& names = ref_endgames();
    ASSERT_EQ(names.size(), 145u);
    for (int i = 0; i < GTB_ENDGAMES; i++) {
        EXPECT_EQ(gtb_endgames[i].id, i);
        EXPECT_EQ(names[i], gtb_endgames[i].name);
        EXPECT_EQ(gtb_endgames[i].max_index, ref_max_index(ref_scheme_of(names[i]))) << names[i];
    }
    EXPECT_EQ(gtb_endgames[145].name, nullptr);
    std::set<std::string> schemes;
    for (const auto& n : names) schemes.insert(ref_scheme_of(n));
    EXPECT_EQ(schemes.size(), 25u);
}

// Collects the distinct values of each table apart from GTB_NONE. A count one above the largest
// value shows the values are dense from 0.
TEST(Index, TableSizes) {
    std::set<int> kk, pp, q;
    for (auto& row : gtb_kk_index)
        for (int v : row)
            if (v != GTB_NONE) kk.insert(v);
    for (auto& row : gtb_pawn_pair_index)
        for (int v : row)
            if (v != GTB_NONE) pp.insert(v);
    for (auto& row : gtb_pawn_pair48_index)
        for (int v : row)
            if (v != GTB_NONE) q.insert(v);
    std::set<int> r;
    for (auto& a : gtb_pawn_triple_index)
        for (auto& b : a)
            for (int v : b)
                if (v != GTB_NONE) r.insert(v);
    EXPECT_EQ(kk.size(), 462u);
    EXPECT_EQ(*kk.rbegin(), 461);
    EXPECT_EQ(pp.size(), 576u);
    EXPECT_EQ(*pp.rbegin(), 575);
    EXPECT_EQ(q.size(), 1128u);
    EXPECT_EQ(r.size(), 8648u);
    EXPECT_EQ(*r.rbegin(), 8647);
    EXPECT_EQ(ref_king_pairs(), 462);
    EXPECT_EQ(ref_pawn_pairs(), 576);
    EXPECT_EQ(ref_pawn_triples(), 8648);
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            ASSERT_EQ(gtb_kk_index[x][y], ref_king_pair(x, y)) << x << " " << y;
            // The pair table is GTB_NONE exactly where both squares are the same.
            ASSERT_EQ(gtb_pair_index[x][y] == GTB_NONE, x == y);
        }
}

TEST(Index, WorkedExamples) {
    // King pairs as (Black's king, White's king).
    EXPECT_EQ(gtb_kk_index[sq("a1")][sq("c1")], 0);
    // With Black's king on a1, White's king on c1..h1 takes 0..5 and c2 follows as 6, so a1 and
    // the adjacent b1 are skipped.
    EXPECT_EQ(gtb_kk_index[sq("a1")][sq("d1")], 1);
    EXPECT_EQ(gtb_kk_index[sq("a1")][sq("h1")], 5);
    EXPECT_EQ(gtb_kk_index[sq("a1")][sq("c2")], 6);
    // d4 with h8 is the last of the 462 king pairs.
    EXPECT_EQ(gtb_kk_index[sq("d4")][sq("h8")], 461);
    EXPECT_EQ(gtb_kk_index[sq("d1")][sq("d8")], 202);
    uint64_t i;
    ASSERT_TRUE(prober_index(find_id("kqk"), {{sq("e1"), sq("d1")}, {sq("e8")}}, &i));
    EXPECT_EQ(i, 12988u);
    ASSERT_TRUE(prober_index(find_id("kpk"), {{sq("a1"), sq("e2")}, {sq("h8")}}, &i));
    EXPECT_EQ(i, 94712u);
}

TEST(Index, Refusals) {
    uint64_t i;
    // In a pawnless ending the prober refuses adjacent kings and kings on one square.
    EXPECT_FALSE(prober_index(find_id("kqk"), {{sq("e1"), sq("a5")}, {sq("e2")}}, &i));
    EXPECT_FALSE(prober_index(find_id("kqk"), {{sq("e1"), sq("a5")}, {sq("e1")}}, &i));
    EXPECT_TRUE(prober_index(find_id("kpk"), {{sq("e1"), sq("a5")}, {sq("e2")}}, &i))
        << "adjacent kings in a pawn ending have an index";
    // Two men on one square are refused whether they are equal pieces or pawns, and also in an
    // ending with a Black pawn.
    EXPECT_FALSE(prober_index(find_id("kqqk"), {{sq("e1"), sq("a5"), sq("a5")}, {sq("e8")}}, &i));
    EXPECT_FALSE(
        prober_index(find_id("kqqqk"), {{sq("e1"), sq("a5"), sq("b5"), sq("a5")}, {sq("e8")}}, &i));
    EXPECT_FALSE(prober_index(find_id("kppk"), {{sq("e1"), sq("a5"), sq("a5")}, {sq("e8")}}, &i));
    EXPECT_FALSE(
        prober_index(find_id("kpppk"), {{sq("e1"), sq("a5"), sq("c4"), sq("a5")}, {sq("e8")}}, &i));
    EXPECT_FALSE(
        prober_index(find_id("kppkp"), {{sq("e1"), sq("a5"), sq("a5")}, {sq("e8"), sq("c5")}}, &i));
    // A pawn on the first or last rank, in every pawn scheme and every pawn slot.
    std::mt19937 rng(7);
    // The fixed seed makes every failure reproducible; pawnless endings are skipped.
    for (const auto& e : ref_endgames()) {
        if (e.find('p') == std::string::npos) continue;
        int id = find_id(e);
        for (int t = 0; t < 50; t++) {
            ref_position p = random_position(e, rng, true);
            std::string wm = "k" + white_men(e), bm = "k" + black_men(e);
            // Pointers to every pawn slot of both sides; k indexes the letters and squares alike
            // because both start with the king.
            std::vector<int*> pawns;
            for (size_t k = 0; k < wm.size(); k++)
                if (wm[k] == 'p') pawns.push_back(&p.white[k]);
            for (size_t k = 0; k < bm.size(); k++)
                if (bm[k] == 'p') pawns.push_back(&p.black[k]);
            *pawns[rng() % pawns.size()] = (int)(rng() % 8) + (rng() % 2 ? 56 : 0);
            // One pawn was moved to rank 1 (squares 0..7) or rank 8 (56..63), which both indexers
            // must refuse.
            EXPECT_FALSE(prober_index(id, p, &i)) << e;
            EXPECT_FALSE(ref_index(e, p, &i)) << e;
        }
    }
}

// Reordering equal men must not change the index. The kpppk loop starts from the sorted squares,
// so next_permutation visits all six orders.
TEST(Index, SwappedEqualMenGiveOneIndex) {
    uint64_t a, b;
    ASSERT_TRUE(prober_index(find_id("kqqk"), {{sq("e1"), sq("a5"), sq("h3")}, {sq("e8")}}, &a));
    ASSERT_TRUE(prober_index(find_id("kqqk"), {{sq("e1"), sq("h3"), sq("a5")}, {sq("e8")}}, &b));
    EXPECT_EQ(a, b);
    ASSERT_TRUE(
        prober_index(find_id("kqrrk"), {{sq("e1"), sq("c3"), sq("a5"), sq("h3")}, {sq("e8")}}, &a));
    ASSERT_TRUE(
        prober_index(find_id("kqrrk"), {{sq("e1"), sq("c3"), sq("h3"), sq("a5")}, {sq("e8")}}, &b));
    EXPECT_EQ(a, b);
    std::vector<int> pawns = {sq("a5"), sq("g2"), sq("d3")};
    std::sort(pawns.begin(), pawns.end());
    std::set<uint64_t> seen;
    do {
        ASSERT_TRUE(prober_index(find_id("kpppk"),
                                 {{sq("e1"), pawns[0], pawns[1], pawns[2]}, {sq("e8")}}, &a));
        seen.insert(a);
    } while (std::next_permutation(pawns.begin(), pawns.end()));
    EXPECT_EQ(seen.size(), 1u);
}

// Random positions of every endgame: the prober's index equals the test indexer's, and the
// board symmetries (pawnless) or the left-right mirror (pawns) keep it.
TEST(Index, RandomPositionsAgreeAndKeepSymmetry) {
    // The seed differs from the other tests so each uses its own stream.
    std::mt19937 rng(11);
    // Reflections for the b1 square (1): lr gives g1 (6), tb gives b8 (57), dg swaps file and rank
    // to give a2 (8).
    auto lr = [](int s) { return s ^ 7; };
    auto tb = [](int s) { return s ^ 56; };
    auto dg = [](int s) { return (s % 8) * 8 + s / 8; };
    for (const auto& e : ref_endgames()) {
        int id     = find_id(e);
        bool pawns = e.find('p') != std::string::npos;
        // Every eighth position lets pawns stand on any rank, so both indexers must also agree on
        // refusals.
        for (int t = 0; t < (full_run ? 20000 : 400); t++) {
            ref_position p = random_position(e, rng, t % 8 != 0);
            uint64_t a = 0, b = 0;
            bool ok = prober_index(id, p, &a);
            ASSERT_EQ(ok, ref_index(e, p, &b)) << e;
            if (!ok) continue;
            ASSERT_EQ(a, b) << e;
            // An accepted index must lie below the endgame's size.
            ASSERT_LT(a, gtb_endgames[id].max_index);
            std::vector<ref_position> images;
            if (pawns) {
                std::string wm = "k" + white_men(e);
                std::vector<int> w, m;
                // Only White's pawns are compared, from entry 1 on. The mirror is kept only when
                // the sorted squares and their sorted mirror images differ.
                for (size_t k = 1; k < wm.size(); k++)
                    if (wm[k] == 'p') w.push_back(p.white[k]), m.push_back(lr(p.white[k]));
                std::sort(w.begin(), w.end());
                std::sort(m.begin(), m.end());
                if (w != m) images.push_back(map_squares(p, lr)); // skip mirror-image pawn sets
            } else {
                // Kings both on the long diagonal keep a diagonal mirror of the men apart.
                int type = gtb_flip_type[p.black[0]][p.white[0]];
                int nb = p.black[0], nw = p.white[0];
                if (type & 1) nb = lr(nb), nw = lr(nw);
                if (type & 2) nb = tb(nb), nw = tb(nw);
                if (type & 4) nb = dg(nb), nw = dg(nw);
                // Squares divisible by 9 (a1 = 0, b2 = 9, ..., h8 = 63) form the a1-h8 diagonal.
                if (nb % 9 == 0 && nw % 9 == 0) continue;
                // Masks 1..7 combine the three reflections, giving the seven board symmetries
                // other than the identity.
                for (int m = 1; m < 8; m++)
                    images.push_back(map_squares(p, [&](int s) {
                        if (m & 1) s = lr(s);
                        if (m & 2) s = tb(s);
                        if (m & 4) s = dg(s);
                        return s;
                    }));
            }
            for (const auto& q : images) {
                uint64_t c;
                ASSERT_TRUE(prober_index(id, q, &c)) << e;
                ASSERT_EQ(c, a) << e;
            }
        }
    }
}

namespace {

// One enumeration digit: slots (side, entry) that it places; one slot for a square of 64,
// two or three for equal men placed on increasing squares.
struct digit {
    std::vector<std::pair<int, int>> slots;
    // The range is the number of increasing square tuples: 64, C(64,2) = 2016 or C(64,3) = 41664.
    uint64_t range() const { return slots.size() == 1 ? 64 : slots.size() == 2 ? 2016 : 41664; }
};

// Leads: the placements of the slots that the scheme's leading factor covers.
struct layout {
    // Each lead lists ((side, entry), square) assignments; inner digits fill every other slot.
    std::vector<std::vector<std::pair<std::pair<int, int>, int>>> leads;
    std::vector<digit> inner;
};

// Builds the enumeration layout matching the scheme the endgame's pawns select: none, one pawn,
// one pawn each side, two White pawns (with or without a Black pawn) or three White pawns.
layout layout_of(const std::string& e) {
    layout l;
    std::string wm = "k" + white_men(e), bm = "k" + black_men(e);
    std::vector<int> wp, bp; // pawn entries
    for (size_t i = 1; i < wm.size(); i++)
        if (wm[i] == 'p') wp.push_back((int)i);
    for (size_t i = 1; i < bm.size(); i++)
        if (bm[i] == 'p') bp.push_back((int)i);
    using slot = std::pair<int, int>;
    auto file  = [](int s) { return s % 8; };
    std::vector<slot> lead_slots;
    // Pawnless: one lead per king pair that has an index and already needs no flip, with White's
    // king first and Black's second.
    if (wp.empty() && bp.empty()) {
        for (int b = 0; b < 64; b++)
            for (int w = 0; w < 64; w++)
                if (gtb_kk_index[b][w] != GTB_NONE && gtb_flip_type[b][w] == 0)
                    l.leads.push_back({{{0, 0}, w}, {{1, 0}, b}});
        lead_slots = {{0, 0}, {1, 0}};
    } else if (wp.size() + bp.size() == 1) {
        slot s = wp.empty() ? slot{1, bp[0]} : slot{0, wp[0]};
        for (int p = 8; p < 56; p++)
            if (file(p) < 4) l.leads.push_back({{s, p}});
        lead_slots = {s};
    } else if (wp.size() == 1 && bp.size() == 1) {
        for (int p = 8; p < 56; p++)
            for (int q = 8; q < 56; q++)
                if (file(p) < 4) l.leads.push_back({{{0, wp[0]}, p}, {{1, bp[0]}, q}});
        lead_slots = {{0, wp[0]}, {1, bp[0]}};
    } else if (wp.size() == 2) {
        for (int p = 8; p < 56; p++)
            for (int q = p + 1; q < 56; q++) {
                // With a Black pawn, the file limit falls on the Black pawn and White's pair takes
                // every p < q.
                if (!bp.empty()) {
                    for (int r = 8; r < 56; r++)
                        if (file(r) < 4)
                            l.leads.push_back({{{0, wp[0]}, p}, {{0, wp[1]}, q}, {{1, bp[0]}, r}});
                    continue;
                }
                // Anchor: higher rank, then nearer the edge, then lower square.
                auto edge  = [&](int s) { return std::min(file(s), 7 - file(s)); };
                // Since q > p, q is the anchor when its rank is higher, else the ranks are equal.
                // For c3 (18) and f3 (21) both files are two from the edge, so the tie gives p =
                // c3, on file c, and the lead is kept.
                int anchor = q / 8 > p / 8 ? q : (edge(q) < edge(p) ? q : p);
                if (file(anchor) < 4) l.leads.push_back({{{0, wp[0]}, p}, {{0, wp[1]}, q}});
            }
        lead_slots = {{0, wp[0]}, {0, wp[1]}};
        if (!bp.empty()) lead_slots.push_back({1, bp[0]});
    } else {
        // Three White pawns on increasing squares, at least two of them on files a to d.
        for (int p = 8; p < 56; p++)
            for (int q = p + 1; q < 56; q++)
                for (int r = q + 1; r < 56; r++)
                    if ((file(p) < 4) + (file(q) < 4) + (file(r) < 4) >= 2)
                        l.leads.push_back({{{0, wp[0]}, p}, {{0, wp[1]}, q}, {{0, wp[2]}, r}});
        lead_slots = {{0, wp[0]}, {0, wp[1]}, {0, wp[2]}};
    }
    // Inner digits: every slot not in the lead; equal White men grouped.
    for (int side = 0; side < 2; side++) {
        const std::string& m = side ? bm : wm;
        for (size_t i = 0; i < m.size(); i++) {
            slot s{side, (int)i};
            if (std::find(lead_slots.begin(), lead_slots.end(), s) != lead_slots.end()) continue;
            // The test i > 1 keeps the first man out of the king's digit. Equal adjacent non-pawn
            // letters on either side join the previous digit, so they are placed as an increasing
            // tuple.
            if (i > 0 && m[i] == m[i - 1] && m[i] != 'p' && i > 1) {
                l.inner.back().slots.push_back(s);
                continue;
            }
            l.inner.push_back({{s}});
        }
    }
    return l;
}

// Squares of combination number c of k increasing squares out of 64.
void unrank_combination(uint64_t c, int k, int* out) {
    for (int j = k; j >= 1; j--) {
        int s      = j - 1;
        auto binom = [](int n, int r) {
            uint64_t v = 1;
            for (int i = 0; i < r; i++) v = v * (uint64_t)(n - i) / (uint64_t)(i + 1);
            // Gives 0 when n < r, so C(s + 1, j) can be tested from s = j - 1.
            return n < r ? 0 : v;
        };
        while (binom(s + 1, j) <= c) s++;
        c -= binom(s, j);
        out[j - 1] = s;
    }
}

} // namespace

// Every scheme: over the leads it samples, the placements in normal form reach each index
// of the lead's block exactly once (or, strided, at most once), and agree with the test
// indexer.
TEST(Index, EnumerationReachesEveryIndexOnce) {
    std::set<std::string> done;
    std::mt19937 rng(3);
    for (const auto& e : ref_endgames()) {
        std::string scheme = ref_scheme_of(e);
        // Only the first endgame of each scheme is enumerated.
        if (!done.insert(scheme).second) continue;
        SCOPED_TRACE(e);
        int id         = find_id(e);
        uint64_t max   = gtb_endgames[id].max_index;
        layout l       = layout_of(e);
        uint64_t inner = 1;
        for (const digit& d : l.inner) inner *= d.range();
        // The lead count times the inner range must equal the scheme's size, so the layout fills
        // the index space exactly.
        ASSERT_EQ(l.leads.size() * inner, max);

        const uint64_t budget = full_run ? 6500000 : 60000;
        std::vector<size_t> chosen;
        // Within budget every lead is taken. Otherwise the first and last leads plus random ones
        // up to budget / inner (at least 3) are taken, and the dedup may leave fewer.
        if (l.leads.size() * inner <= budget) {
            for (size_t i = 0; i < l.leads.size(); i++) chosen.push_back(i);
        } else {
            chosen      = {0, l.leads.size() - 1};
            size_t want = std::max<uint64_t>(3, budget / inner);
            while (chosen.size() < want && chosen.size() < l.leads.size())
                chosen.push_back(rng() % l.leads.size());
            std::sort(chosen.begin(), chosen.end());
            chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
        }
        uint64_t stride = 1;
        while (inner / stride * chosen.size() > budget) stride = stride * 2 + 1;

        std::set<uint64_t> blocks;
        // One bit per offset inside a lead's block.
        std::vector<uint64_t> hit((inner + 63) / 64);
        for (size_t lead : chosen) {
            std::fill(hit.begin(), hit.end(), 0);
            ref_position p;
            p.white.assign(1 + white_men(e).size(), 0);
            p.black.assign(1 + black_men(e).size(), 0);
            for (const auto& a : l.leads[lead])
                (a.first.first ? p.black : p.white)[a.first.second] = a.second;
            int64_t block    = -1;
            uint64_t reached = 0;
            for (uint64_t c = 0; c < inner; c += stride) {
                // c is read as a mixed-radix number, with the first digit changing fastest.
                uint64_t rest = c;
                for (const digit& d : l.inner) {
                    uint64_t v = rest % d.range();
                    rest /= d.range();
                    int s[3];
                    if (d.slots.size() == 1)
                        s[0] = (int)v;
                    else
                        unrank_combination(v, (int)d.slots.size(), s);
                    for (size_t k = 0; k < d.slots.size(); k++)
                        (d.slots[k].first ? p.black : p.white)[d.slots[k].second] = s[k];
                }
                uint64_t a, b;
                ASSERT_TRUE(prober_index(id, p, &a));
                ASSERT_TRUE(ref_index(e, p, &b));
                ASSERT_EQ(a, b);
                // The first index fixes the lead's block; every later placement must fall in the
                // same block.
                if (block < 0) block = (int64_t)(a / inner);
                ASSERT_EQ(a / inner, (uint64_t)block) << "lead " << lead;
                uint64_t off = a % inner;
                // A set bit means two placements map to one index.
                ASSERT_FALSE(hit[off / 64] >> (off % 64) & 1) << "two placements at " << a;
                hit[off / 64] |= 1ull << (off % 64);
                reached++;
            }
            // Distinct leads must own distinct blocks.
            ASSERT_TRUE(blocks.insert((uint64_t)block).second) << "two leads share block " << block;
            if (stride == 1) {
                // Every offset is checked as reached only when nothing was skipped.
                ASSERT_EQ(reached, inner);
            }
        }
    }
}

int main(int argc, char** argv) {
    // "--full" may appear anywhere among the arguments; it is read before the test framework
    // parses them.
    for (int i = 1; i < argc; i++)
        if (std::string(argv[i]) == "--full") full_run = true;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
