// Test-side indexer for tablebase positions, written apart from the prober's own tables.
#include "ref_index.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

// Squares are numbered rank * 8 + file, so file is the low three bits and rank the high three; for
// example, square 20 is file 4, rank 2.
int file(int s) {
    return s % 8;
}
int rank(int s) {
    return s / 8;
}
// Mirrors a square across the vertical centre line, keeping the rank: file f becomes 7 - f.
int lr(int s) {
    return rank(s) * 8 + (7 - file(s));
}
// Mirrors a square across the horizontal centre line, keeping the file: rank r becomes 7 - r.
int tb(int s) {
    return (7 - rank(s)) * 8 + file(s);
}
// Swaps file and rank, which reflects the square across the diagonal through squares 0 and 63.
int diag(int s) {
    return file(s) * 8 + rank(s);
}
// Uses king distance, the larger of the file and rank gaps, so equal squares also count as
// adjacent.
bool adjacent(int a, int b) {
    return std::max(std::abs(file(a) - file(b)), std::abs(rank(a) - rank(b))) <= 1;
}

// The sequence of mirrors that brings a king pair to its normal form.
struct mirrors {
    // Each flag is set by normal_form in the order lr, then tb, then diag, and apply replays them
    // in that same order, because the transforms do not commute.
    bool m_lr = false, m_tb = false, m_diag = false;
    int apply(int s) const {
        if (m_lr) s = lr(s);
        if (m_tb) s = tb(s);
        if (m_diag) s = diag(s);
        return s;
    }
};

// Moves the black king into files 0-3, then ranks 0-3, then onto or below the diagonal (rank <=
// file). When the black king is on the diagonal, the white king breaks the tie. For example, bk=62
// (file 6, rank 7) becomes 57 by lr and then 1 by tb; there rank 0 <= file 1, so no diagonal swap
// is made.
mirrors normal_form(int bk, int wk) {
    mirrors m;
    if (file(bk) >= 4) m.m_lr = true;
    bk = m.m_lr ? lr(bk) : bk;
    wk = m.m_lr ? lr(wk) : wk;
    if (rank(bk) >= 4) m.m_tb = true;
    bk = m.m_tb ? tb(bk) : bk;
    wk = m.m_tb ? tb(wk) : wk;
    if (rank(bk) > file(bk))
        m.m_diag = true;
    else if (rank(bk) == file(bk) && rank(wk) > file(wk))
        m.m_diag = true;
    return m;
}

struct tables {
    std::map<std::pair<int, int>, int> king_pairs;         // normal (bk, wk) -> number
    std::map<std::pair<int, int>, int> pawn_pairs;         // (anchor slot, loose number)
    std::map<std::tuple<int, int, int>, int> pawn_triples; // sorted squares -> number
    // Each map numbers its keys in order of first insertion, so the numbering depends on the exact
    // loop order below.
    tables() {
        for (int x = 0; x < 64; x++)
            for (int y = 0; y < 64; y++) {
                // Skips illegal king placements, so every key in king_pairs is a legal pair in
                // normal form.
                if (x == y || adjacent(x, y)) continue;
                mirrors m = normal_form(x, y);
                auto key  = std::make_pair(m.apply(x), m.apply(y));
                if (!king_pairs.count(key)) {
                    int n           = (int)king_pairs.size();
                    king_pairs[key] = n;
                }
            }
        // Each anchor pawn a runs over files 4-7 on ranks 1-6, and each b runs over every lower
        // square from 8 up. After choosing the anchor, both pawns are mirrored so the anchor lands
        // on files 0-3. The loose number (63 - loose) / 8 * 8 - 8 + file equals (6 - rank) * 8 +
        // file. For loose=20 it gives 5*8-8+4 = 36, which matches the formula pawn_pair uses for
        // lookup.
        for (int a = 55; a >= 8; a--) {
            if (file(a) < 4) continue;
            for (int b = a - 1; b >= 8; b--) {
                auto [anc, loose] = anchor(a, b);
                if (file(anc) >= 4) anc = lr(anc), loose = lr(loose);
                auto key = std::make_pair(white_slot(anc), (63 - loose) / 8 * 8 - 8 + file(loose));
                if (!pawn_pairs.count(key)) {
                    int n           = (int)pawn_pairs.size();
                    pawn_pairs[key] = n;
                }
            }
        }
        // order lists the 48 pawn squares from rank 6 down to rank 1: first the 24 on files 7-4,
        // then the 24 on files 3-0.
        std::vector<int> order;
        for (int r = 6; r >= 1; r--)
            for (int f = 7; f >= 4; f--) order.push_back(r * 8 + f);
        for (int r = 6; r >= 1; r--)
            for (int f = 3; f >= 0; f--) order.push_back(r * 8 + f);
        // Because order holds 48 distinct squares, each index triple x<y<z gives a different
        // sorted key, so numbers run 0,1,2,... with no overwrite. Only the first square may be on
        // files 4-7.
        for (int x = 0; x < 48; x++)
            for (int y = x + 1; y < 48; y++)
                for (int z = y + 1; z < 48; z++) {
                    if (file(order[y]) >= 4 || file(order[z]) >= 4) continue;
                    int s[3] = {order[x], order[y], order[z]};
                    std::sort(s, s + 3);
                    int n                                           = (int)pawn_triples.size();
                    pawn_triples[std::make_tuple(s[0], s[1], s[2])] = n;
                }
    }
    // For a pawn on files 0-3 and ranks 1-6, this gives 0..23, with rank 6, file 0 mapping to 0.
    // Callers mirror the pawn into files 0-3 first.
    static int white_slot(int s) { return (6 - rank(s)) * 4 + file(s); }
    static int edge(int s) { return std::min(file(s), 7 - file(s)); }
    // Returns (anchor, loose). The anchor is the pawn on the higher rank; on equal ranks it is the
    // one nearer an edge file, and after that the lower square number.
    static std::pair<int, int> anchor(int p, int q) {
        if (rank(p) != rank(q))
            return rank(p) > rank(q) ? std::make_pair(p, q) : std::make_pair(q, p);
        if (edge(p) != edge(q))
            return edge(p) < edge(q) ? std::make_pair(p, q) : std::make_pair(q, p);
        return p < q ? std::make_pair(p, q) : std::make_pair(q, p);
    }
};

// Built once on first use, as a function-local static, and shared by all lookups.
const tables& the_tables() {
    static tables t;
    return t;
}

int64_t choose(int64_t n, int k) {
    if (n < k) return 0;
    int64_t r = 1;
    // After step i, r equals C(n, i+1), and each division is exact. For example, choose(5,2) runs
    // 1*5/1=5, then 5*4/2=10. Returns 0 when n < k.
    for (int i = 0; i < k; i++) r = r * (n - i) / (i + 1);
    return r;
}

// Pair number of two distinct squares out of 64 (or 48), smaller first.
int64_t pair_number(int a, int b, int range) {
    if (a == b) return -1;
    if (a > b) std::swap(a, b);
    // The first term counts the pairs whose smaller square is below a. With range 64, (0,1) gives
    // 0, (1,2) gives 63 and (62,63) gives 2015, so there are 2016 values; with range 48 there are
    // 1128.
    return (int64_t)a * (2 * range - a - 1) / 2 + (b - a - 1);
}

int64_t triple_number(int a, int b, int c) {
    int s[3] = {a, b, c};
    std::sort(s, s + 3);
    if (s[0] == s[1] || s[1] == s[2]) return -1;
    // Combinatorial number system on the sorted squares. The largest value, for squares 61, 62,
    // 63, is 39711+1891+61 = 41663, giving 41664 values. Returns -1 if two squares coincide.
    return choose(s[2], 3) + choose(s[1], 2) + s[0];
}

bool pawn_ok(int s) {
    return rank(s) >= 1 && rank(s) <= 6;
}
int black_slot(int s) {
    // Mirrors white_slot for black pawns: files 0-3 on ranks 1-6 give 0..23, with rank 1, file 0
    // mapping to 0.
    return (rank(s) - 1) * 4 + file(s);
}

// Does no mirroring itself; the caller must already have moved the anchor into files 0-3. Returns
// -1 for equal squares or a pair absent from the table.
int64_t pawn_pair(int p, int q) {
    if (p == q) return -1;
    auto [a, l] = tables::anchor(p, q);
    auto it =
        the_tables().pawn_pairs.find({tables::white_slot(a), (7 - rank(l) - 1) * 8 + file(l)});
    return it == the_tables().pawn_pairs.end() ? -1 : it->second;
}

int64_t pawn_triple(int a, int b, int c) {
    int s[3] = {a, b, c};
    std::sort(s, s + 3);
    auto it = the_tables().pawn_triples.find(std::make_tuple(s[0], s[1], s[2]));
    // Returns -1 when the sorted squares are not a key, for example when two pawns are on files
    // 4-7 or a square lies off ranks 1-6.
    return it == the_tables().pawn_triples.end() ? -1 : it->second;
}

const std::map<std::string, uint64_t>& max_indexes() {
    // Factors such as 2016, 41664, 1128, 48 and 24 match the pair, triple and slot counts used as
    // multipliers in ref_index. Unknown schemes are not listed.
    static const std::map<std::string, uint64_t> m = {
        {"kqk", 462ull * 64},           {"kpk", 24ull * 4096},
        {"kqkq", 462ull * 4096},        {"kqqk", 462ull * 2016},
        {"kqrk", 462ull * 4096},        {"kqkp", 24ull * 262144},
        {"kqpk", 24ull * 262144},       {"kppk", 576ull * 4096},
        {"kpkp", 24ull * 48 * 4096},    {"kqqqk", 462ull * 41664},
        {"kqqrk", 462ull * 2016 * 64},  {"kqrrk", 462ull * 2016 * 64},
        {"kqrbk", 462ull * 262144},     {"kqqkq", 462ull * 2016 * 64},
        {"kqrkq", 462ull * 262144},     {"kqqpk", 24ull * 4096 * 2016},
        {"kqrpk", 24ull * 4096 * 4096}, {"kqppk", 576ull * 262144},
        {"kqpkq", 24ull * 4096 * 4096}, {"kppkq", 576ull * 262144},
        {"kqqkp", 24ull * 4096 * 2016}, {"kqrkp", 24ull * 4096 * 4096},
        {"kqpkp", 24ull * 48 * 262144}, {"kppkp", 24ull * 1128 * 4096},
        {"kpppk", 8648ull * 4096},
    };
    return m;
}

} // namespace

// White non-pawn pieces are renamed q, r, b by order of first appearance, while pawns are kept.
// Black non-pawn pieces all become q. For example, "krnkb" gives "kqrkq" and "kbbnk" gives
// "kqqrk".
std::string ref_scheme_of(const std::string& endgame) {
    size_t split  = endgame.find('k', 1);
    std::string w = endgame.substr(1, split - 1), b = endgame.substr(split + 1);
    std::string out    = "k", seen;
    const char names[] = "qrb";
    for (char c : w) {
        if (c == 'p') {
            out += 'p';
            continue;
        }
        size_t at = seen.find(c);
        if (at == std::string::npos) seen += c, at = seen.size() - 1;
        out += names[at];
    }
    out += 'k';
    for (char c : b) out += c == 'p' ? 'p' : 'q';
    return out;
}

// Returns 0 for a scheme not in the bound table.
uint64_t ref_max_index(const std::string& scheme) {
    auto it = max_indexes().find(scheme);
    return it == max_indexes().end() ? 0 : it->second;
}

// Returns -1 for equal or touching kings; otherwise numbers the normalized pair.
int ref_king_pair(int bk, int wk) {
    if (bk == wk || adjacent(bk, wk)) return -1;
    mirrors m = normal_form(bk, wk);
    return the_tables().king_pairs.at({m.apply(bk), m.apply(wk)});
}

int ref_king_pairs() {
    return (int)the_tables().king_pairs.size();
}
int ref_pawn_pairs() {
    return (int)the_tables().pawn_pairs.size();
}
int ref_pawn_triples() {
    return (int)the_tables().pawn_triples.size();
}

// w[0] and b[0] are the kings, and the remaining entries follow the endgame string's piece order.
// Every square must lie in 0..63. The index is written only when true is returned.
bool ref_index(const std::string& endgame, const ref_position& p, uint64_t* index) {
    const std::string s = ref_scheme_of(endgame);
    std::vector<int> w = p.white, b = p.black;
    for (int v : w)
        if (v < 0 || v > 63) return false;
    for (int v : b)
        if (v < 0 || v > 63) return false;
    bool pawns = s.find('p') != std::string::npos;
    auto all   = [&](auto f) {
        for (int& v : w) v = f(v);
        for (int& v : b) v = f(v);
    };
    int64_t r = -1;
    // Without pawns, all eight board symmetries apply: every piece is moved by the king pair's
    // transform, then packed as mixed-radix digits. For example, kqk with king-pair number k and
    // queen on 10 gives k*64+10.
    if (!pawns) {
        int k = ref_king_pair(b[0], w[0]);
        if (k < 0) return false;
        mirrors m = normal_form(b[0], w[0]);
        all([&](int v) { return m.apply(v); });
        if (s == "kqk")
            r = (int64_t)k * 64 + w[1];
        else if (s == "kqkq")
            r = (int64_t)k * 4096 + w[1] * 64 + b[1];
        else if (s == "kqqk") {
            int64_t a = pair_number(w[1], w[2], 64);
            r         = a < 0 ? -1 : k * 2016 + a;
        } else if (s == "kqrk")
            r = (int64_t)k * 4096 + w[1] * 64 + w[2];
        else if (s == "kqqqk") {
            int64_t t = triple_number(w[1], w[2], w[3]);
            r         = t < 0 ? -1 : k * 41664 + t;
        } else if (s == "kqqrk" || s == "kqrrk" || s == "kqqkq") {
            int64_t a  = s == "kqrrk" ? pair_number(w[2], w[3], 64) : pair_number(w[1], w[2], 64);
            int single = s == "kqqrk" ? w[3] : s == "kqrrk" ? w[1] : b[1];
            r          = a < 0 ? -1 : (k * 2016 + a) * 64 + single;
        } else if (s == "kqrbk")
            r = (((int64_t)k * 64 + w[1]) * 64 + w[2]) * 64 + w[3];
        else if (s == "kqrkq")
            r = (((int64_t)k * 64 + w[1]) * 64 + w[2]) * 64 + b[1];
        if (r < 0) return false;
        *index = (uint64_t)r;
        return true;
    }
    // Pawns must stand on ranks 2 to 7.
    std::string wl = s.substr(0, s.find('k', 1)), bl = s.substr(s.find('k', 1));
    for (size_t i = 0; i < wl.size(); i++)
        if (wl[i] == 'p' && !pawn_ok(w[i])) return false;
    for (size_t i = 0; i < bl.size(); i++)
        if (bl[i] == 'p' && !pawn_ok(b[i])) return false;
    int wk = w[0], bk = b[0];
    // With pawns only the left-right mirror is allowed. Every piece is flipped when the chosen
    // pawn is on files 4-7, so that pawn's slot stays within 0..23.
    auto flip_if = [&](int by) {
        if (file(by) >= 4) all(lr);
    };
    if (s == "kpk") {
        flip_if(w[1]);
        // For a white pawn on 12 (file 4, rank 1), the flip moves it to 11 and white_slot gives
        // (6-1)*4+3 = 23.
        r = (int64_t)tables::white_slot(w[1]) * 4096 + w[0] * 64 + b[0];
    } else if (s == "kqkp") {
        flip_if(b[1]);
        r = (int64_t)black_slot(b[1]) * 262144 + w[0] * 4096 + b[0] * 64 + w[1];
    } else if (s == "kqpk") {
        flip_if(w[2]);
        r = (int64_t)tables::white_slot(w[2]) * 262144 + w[0] * 4096 + b[0] * 64 + w[1];
    } else if (s == "kqqpk") {
        flip_if(w[3]);
        int64_t a = pair_number(w[1], w[2], 64);
        r = a < 0 ? -1 : (((int64_t)tables::white_slot(w[3]) * 64 + w[0]) * 64 + b[0]) * 2016 + a;
    } else if (s == "kqrpk") {
        flip_if(w[3]);
        r = ((((int64_t)tables::white_slot(w[3]) * 64 + w[0]) * 64 + b[0]) * 64 + w[1]) * 64 + w[2];
    } else if (s == "kqpkq") {
        flip_if(w[2]);
        r = ((((int64_t)tables::white_slot(w[2]) * 64 + w[0]) * 64 + b[0]) * 64 + w[1]) * 64 + b[1];
    } else if (s == "kqqkp") {
        flip_if(b[1]);
        int64_t a = pair_number(w[1], w[2], 64);
        r         = a < 0 ? -1 : (((int64_t)black_slot(b[1]) * 64 + w[0]) * 64 + b[0]) * 2016 + a;
    } else if (s == "kqrkp") {
        flip_if(b[1]);
        r = ((((int64_t)black_slot(b[1]) * 64 + w[0]) * 64 + b[0]) * 64 + w[1]) * 64 + w[2];
    } else if (s == "kpkp") {
        flip_if(w[1]);
        // b[1]-8 maps the black pawn's ranks 1-6 onto 0..47.
        r = (((int64_t)tables::white_slot(w[1]) * 48 + b[1] - 8) * 64 + w[0]) * 64 + b[0];
    } else if (s == "kqpkp") {
        flip_if(w[2]);
        r = ((((int64_t)tables::white_slot(w[2]) * 48 + b[1] - 8) * 64 + w[0]) * 64 + b[0]) * 64 +
            w[1];
    } else if (s == "kppkp") {
        flip_if(b[1]);
        // 55 - square maps rank 6, file 7 to 0 and rank 1, file 0 to 47, which puts both pawns in
        // the 48-square range.
        int64_t q = pair_number(55 - w[1], 55 - w[2], 48);
        r         = q < 0 ? -1 : (((int64_t)black_slot(b[1]) * 1128 + q) * 64 + w[0]) * 64 + b[0];
    } else if (s == "kppk" || s == "kqppk" || s == "kppkq") {
        // i is the position of the first pawn of the pair: 2 in kqppk, where a queen comes first,
        // and 1 otherwise.
        int i = s == "kqppk" ? 2 : 1;
        if (w[i] == w[i + 1]) return false;
        flip_if(tables::anchor(w[i], w[i + 1]).first);
        int64_t pp = pawn_pair(w[i], w[i + 1]);
        if (pp < 0) return false;
        if (s == "kppk")
            r = (pp * 64 + w[0]) * 64 + b[0];
        else if (s == "kqppk")
            r = ((pp * 64 + w[0]) * 64 + b[0]) * 64 + w[1];
        else
            r = ((pp * 64 + w[0]) * 64 + b[0]) * 64 + b[1];
    } else if (s == "kpppk") {
        // The triple table covers only one mirror side. If the pawns are not found, they are
        // retried mirrored, and the kings are mirrored to match; failing both tries gives false.
        int64_t t = pawn_triple(w[1], w[2], w[3]);
        if (t < 0) {
            t  = pawn_triple(lr(w[1]), lr(w[2]), lr(w[3]));
            wk = lr(wk), bk = lr(bk);
        }
        r = t < 0 ? -1 : (t * 64 + wk) * 64 + bk;
    }
    if (r < 0) return false;
    *index = (uint64_t)r;
    return true;
}

const std::vector<std::string>& ref_endgames() {
    // Names list white pieces, then 'k', then black pieces, 145 in all; each maps onto a
    // bound-table scheme through ref_scheme_of.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v = {"kqk", "krk", "kbk", "knk", "kpk"};
        for (const char* n :
             {"kqkq", "kqkr", "kqkb", "kqkn", "krkr", "krkb", "krkn", "kbkb", "kbkn", "knkn",
              "kqqk", "kqrk", "kqbk", "kqnk", "krrk", "krbk", "krnk", "kbbk", "kbnk", "knnk",
              "kqkp", "krkp", "kbkp", "knkp", "kqpk", "krpk", "kbpk", "knpk", "kppk", "kpkp"})
            v.push_back(n);
        const std::string pieces = "qrbn";
        for (size_t a = 0; a < 4; a++)
            for (size_t b = a; b < 4; b++)
                for (size_t c = b; c < 4; c++)
                    v.push_back(std::string("k") + pieces[a] + pieces[b] + pieces[c] + "k");
        for (const char* w : {"qq", "rr", "bb", "nn"})
            for (char b : pieces) v.push_back(std::string("k") + w + "k" + b);
        for (const char* w : {"qr", "qb", "qn", "rb", "rn", "bn"})
            for (char b : pieces) v.push_back(std::string("k") + w + "k" + b);
        for (size_t a = 0; a < 4; a++)
            for (size_t b = a; b < 4; b++)
                v.push_back(std::string("k") + pieces[a] + pieces[b] + "pk");
        for (char a : pieces) v.push_back(std::string("k") + a + "ppk");
        for (char w : pieces)
            for (char b : pieces) v.push_back(std::string("k") + w + "pk" + b);
        for (char b : pieces) v.push_back(std::string("kppk") + b);
        for (size_t a = 0; a < 4; a++)
            for (size_t b = a; b < 4; b++)
                v.push_back(std::string("k") + pieces[a] + pieces[b] + "kp");
        for (char a : pieces) v.push_back(std::string("k") + a + "pkp");
        v.push_back("kppkp");
        v.push_back("kpppk");
        return v;
    }();
    return names;
}
