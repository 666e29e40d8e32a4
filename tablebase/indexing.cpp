// Position indexing: the shared index tables and the 25 indexing schemes.
#include "indexing.h"

#include "reach.h"

#include <cstring>

// Pairs that normalise to the same pair share one number; pairs on one square, or marked by
// gtb_kings_adjacent, stay GTB_NONE.
int gtb_kk_index[64][64];
int gtb_flip_type[64][64];
int gtb_pair_index[64][64];
uint32_t gtb_triple_base[64];
// Indexed by [white_slot of the anchor pawn][pawn_number of the loose pawn], both read after the
// anchor has been mirrored onto files a to d; combinations never numbered stay GTB_NONE.
int gtb_pawn_pair_index[24][48];
// Unordered pair of two distinct pawn numbers 0..47, the same both ways round, giving 0..1127; the
// diagonal stays GTB_NONE.
int gtb_pawn_pair48_index[48][48];
// Indexed by three White pawn squares minus 8; all six orders of a triple hold one number, and
// triples never numbered keep GTB_NONE from the 0xff fill.
int gtb_pawn_triple_index[48][48][48];

namespace {

// Written to *index on refusal and returned by triple_number for a repeated square.
const uint32_t NO_INDEX = UINT32_MAX;

inline int file_of(uint32_t s) {
    return (int)(s & 7);
}
inline int rank_of(uint32_t s) {
    return (int)(s >> 3);
}
inline uint32_t mirror_lr(uint32_t s) {
    return s ^ 7;
}
inline uint32_t mirror_tb(uint32_t s) {
    return s ^ 56;
}
// Swaps file and rank, reflecting in the a1-h8 diagonal; e.g. 62 (g8) becomes 6 * 8 + 7 = 55 (h7).
inline uint32_t mirror_diag(uint32_t s) {
    return (s & 7) * 8 + (s >> 3);
}

// Applies the flip bits (1 left-right, 2 top-bottom, 4 diagonal), in that order.
inline uint32_t flip(uint32_t s, int type) {
    // Example: flip(1, 7) takes b1 (1) to g1 (6), then g8 (62), then h7 (55).
    if (type & 1) s = mirror_lr(s);
    if (type & 2) s = mirror_tb(s);
    if (type & 4) s = mirror_diag(s);
    return s;
}

// Flip type of a king pair (x Black's king, y White's king).
int normalisation(uint32_t x, uint32_t y) {
    // x is moved onto files a to d, then ranks 1 to 4, with y moved alongside; bit 4 then puts x
    // on or below the a1-h8 diagonal, and for x on that diagonal puts y on or below it. Example: x
    // = 63 (h8) takes bits 1 and 2 and lands on a1, then gets bit 4 only if y, after the same
    // flips, stands above the diagonal.
    int type = 0;
    if (file_of(x) > 3) x = mirror_lr(x), y = mirror_lr(y), type |= 1;
    if (rank_of(x) > 3) x = mirror_tb(x), y = mirror_tb(y), type |= 2;
    if (rank_of(x) > file_of(x) || (rank_of(x) == file_of(x) && rank_of(y) > file_of(y))) type |= 4;
    return type;
}

// Pawn slot (24 values) of a pawn on files a to d.
inline int white_slot(uint32_t s) {
    // Ranks 2 to 7, seventh rank first: a7 (48) gives 0 and d2 (11) gives 4 * 5 + 3 = 23.
    return 4 * (6 - rank_of(s)) + file_of(s);
}
inline int black_slot(uint32_t s) {
    // Second rank first: a2 (8) gives 0 and d7 (51) gives 4 * 5 + 3 = 23.
    return 4 * (rank_of(s) - 1) + file_of(s);
}
// Pawn number (48 values) of a White pawn.
inline int pawn_number(uint32_t s) {
    // XOR with 56 flips the rank, so the seventh rank comes first: a7 (48) gives 0 and h2 (15)
    // gives 55 - 8 = 47.
    return (int)(s ^ 56) - 8;
}
inline int edge_distance(uint32_t s) {
    // Distance in files from the nearer side edge, 0..3.
    return file_of(s) < 4 ? file_of(s) : 7 - file_of(s);
}

// Orders two White pawns into anchor and loose pawn.
void anchor_of(uint32_t p, uint32_t q, uint32_t* anchor, uint32_t* loose) {
    bool p_first;
    // Higher rank wins, then the pawn nearer a side edge, then the lower square; e.g. a5 (32) and
    // e5 (36) share a rank, so a5 with edge distance 0 beats e5 with 3 and becomes the anchor.
    if (rank_of(p) != rank_of(q))
        p_first = rank_of(p) > rank_of(q);
    else if (edge_distance(p) != edge_distance(q))
        p_first = edge_distance(p) < edge_distance(q);
    else
        p_first = p < q;
    *anchor = p_first ? p : q;
    *loose  = p_first ? q : p;
}

inline bool pawn_rank_ok(uint32_t s) {
    // Squares 8..55 are ranks 2 to 7, the only ranks a pawn can stand on.
    return s >= 8 && s < 56;
}

inline bool squares_ok(const uint32_t* s, int n) {
    // Only the first n entries are checked.
    for (int i = 0; i < n; i++)
        if (s[i] > 63) return false;
    return true;
}

// Pawnless schemes: mirrors n white and m black squares by the king pair's flip type into
// w and b; returns the king-pair number or GTB_NONE.
int pawnless(const uint32_t* white, const uint32_t* black, int n, int m, uint32_t* w, uint32_t* b) {
    // Entry 0 of each list is taken as the king, so lists must be king first; every square is
    // flipped, so the other men keep their places relative to the normalised kings.
    if (!squares_ok(white, n) || !squares_ok(black, m)) return GTB_NONE;
    int k = gtb_kk_index[black[0]][white[0]];
    if (k == GTB_NONE) return GTB_NONE;
    int type = gtb_flip_type[black[0]][white[0]];
    for (int i = 0; i < n; i++) w[i] = flip(white[i], type);
    for (int i = 0; i < m; i++) b[i] = flip(black[i], type);
    return k;
}

// Pawn schemes: copies the squares, mirrored left-right when mirror is set.
void copy_mirrored(const uint32_t* white, const uint32_t* black, int n, int m, bool mirror,
                   uint32_t* w, uint32_t* b) {
    for (int i = 0; i < n; i++) w[i] = mirror ? mirror_lr(white[i]) : white[i];
    for (int i = 0; i < m; i++) b[i] = mirror ? mirror_lr(black[i]) : black[i];
}

inline int done(uint64_t value, uint32_t* index) {
    *index = (uint32_t)value;
    return 1;
}
inline int refuse(uint32_t* index) {
    *index = NO_INDEX;
    return 0;
}

uint32_t triple_number(uint32_t a, uint32_t b, uint32_t c) {
    // Sorts into a < b < c with three exchanges, rejects a repeated square, and returns C(c,3) +
    // C(b,2) + a, in 0..41663; e.g. (5, 1, 3) sorts to 1, 3, 5 and gives 10 + 3 + 1 = 14.
    uint32_t t;
    if (a > b) t = a, a = b, b = t;
    if (b > c) t = b, b = c, c = t;
    if (a > b) t = a, a = b, b = t;
    if (a == b || b == c) return NO_INDEX;
    return gtb_triple_base[c] + b * (b - 1) / 2 + a;
}

// --- pawnless schemes -------------------------------------------------------------------

int index_kqk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[2], b[1];
    int k = pawnless(ws, bs, 2, 1, w, b);
    if (k == GTB_NONE) return refuse(index);
    // The Black king needs no digit because k fixes both kings: 462 pairs × 64 queen squares give
    // 29568.
    return done((uint64_t)k * 64 + w[1], index);
}

int index_kqkq(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[2], b[2];
    int k = pawnless(ws, bs, 2, 2, w, b);
    if (k == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 4096 + w[1] * 64 + b[1], index);
}

int index_kqqk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[1];
    int k = pawnless(ws, bs, 3, 1, w, b);
    // gtb_pair_index is the same both ways round, so either queen order gives one number; two
    // queens on one square are refused.
    if (k == GTB_NONE || gtb_pair_index[w[1]][w[2]] == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 2016 + gtb_pair_index[w[1]][w[2]], index);
}

int index_kqrk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[1];
    int k = pawnless(ws, bs, 3, 1, w, b);
    if (k == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 4096 + w[1] * 64 + w[2], index);
}

int index_kqqqk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    int k = pawnless(ws, bs, 4, 1, w, b);
    if (k == GTB_NONE) return refuse(index);
    uint32_t t = triple_number(w[1], w[2], w[3]);
    if (t == NO_INDEX) return refuse(index);
    return done((uint64_t)k * 41664 + t, index);
}

int index_kqqrk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    int k = pawnless(ws, bs, 4, 1, w, b);
    if (k == GTB_NONE || gtb_pair_index[w[1]][w[2]] == GTB_NONE) return refuse(index);
    // The queens at entries 1 and 2 share a pair number 0..2015 and the rook takes the last digit:
    // 462 × 2016 × 64 = 59609088.
    return done((uint64_t)k * 129024 + (uint32_t)gtb_pair_index[w[1]][w[2]] * 64 + w[3], index);
}

int index_kqrrk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    int k = pawnless(ws, bs, 4, 1, w, b);
    // Here the rooks at entries 2 and 3 form the pair and the queen at entry 1 takes the digit, so
    // lists must be sorted by piece code, highest first, as the probe's sort_side leaves them.
    if (k == GTB_NONE || gtb_pair_index[w[2]][w[3]] == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 129024 + (uint32_t)gtb_pair_index[w[2]][w[3]] * 64 + w[1], index);
}

int index_kqrbk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    int k = pawnless(ws, bs, 4, 1, w, b);
    if (k == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 262144 + w[1] * 4096 + w[2] * 64 + w[3], index);
}

int index_kqqkq(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    int k = pawnless(ws, bs, 3, 2, w, b);
    if (k == GTB_NONE || gtb_pair_index[w[1]][w[2]] == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 129024 + (uint32_t)gtb_pair_index[w[1]][w[2]] * 64 + b[1], index);
}

int index_kqrkq(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    int k = pawnless(ws, bs, 3, 2, w, b);
    if (k == GTB_NONE) return refuse(index);
    return done((uint64_t)k * 262144 + w[1] * 4096 + w[2] * 64 + b[1], index);
}

// --- schemes with one pawn ----------------------------------------------------------------

// Mirrors by the one pawn (White's square list entry wp, or Black's entry bp when wp < 0);
// 0 when a square is off the board or the pawn is on the first or last rank.
int one_pawn(const uint32_t* ws, const uint32_t* bs, int n, int m, int wp, int bp, uint32_t* w,
             uint32_t* b) {
    if (!squares_ok(ws, n) || !squares_ok(bs, m)) return 0;
    uint32_t p = wp >= 0 ? ws[wp] : bs[bp];
    if (!pawn_rank_ok(p)) return 0;
    // The whole board is mirrored left-right when the pawn is on files e to h, so the pawn lands
    // on a to d, as white_slot and black_slot require.
    copy_mirrored(ws, bs, n, m, file_of(p) > 3, w, b);
    return 1;
}

int index_kpk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[2], b[1];
    if (!one_pawn(ws, bs, 2, 1, 1, -1, w, b)) return refuse(index);
    // E.g. a White pawn on h2 (15) is mirrored to a2 (8), slot 4 * 5 + 0 = 20, so the index starts
    // at 20 × 4096; 24 slots × 4096 king squares give 98304.
    return done((uint64_t)white_slot(w[1]) * 4096 + w[0] * 64 + b[0], index);
}

int index_kqkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[2], b[2];
    if (!one_pawn(ws, bs, 2, 2, -1, 1, w, b)) return refuse(index);
    // Black's pawn slot leads; the White king, Black king and queen each take 64 values, so 24 ×
    // 262144 = 6291456.
    return done((uint64_t)black_slot(b[1]) * 262144 + w[0] * 4096 + b[0] * 64 + w[1], index);
}

int index_kqpk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[1];
    if (!one_pawn(ws, bs, 3, 1, 2, -1, w, b)) return refuse(index);
    return done((uint64_t)white_slot(w[2]) * 262144 + w[0] * 4096 + b[0] * 64 + w[1], index);
}

int index_kqqpk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    if (!one_pawn(ws, bs, 4, 1, 3, -1, w, b) || gtb_pair_index[w[1]][w[2]] == GTB_NONE)
        return refuse(index);
    // 129024 = 64 × 2016 and 8257536 = 64 × 129024, so 24 slots give 198180864.
    return done((uint64_t)white_slot(w[3]) * 8257536 + w[0] * 129024 + b[0] * 2016 +
                    (uint32_t)gtb_pair_index[w[1]][w[2]],
                index);
}

int index_kqrpk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    if (!one_pawn(ws, bs, 4, 1, 3, -1, w, b)) return refuse(index);
    return done((uint64_t)white_slot(w[3]) * 16777216 + w[0] * 262144 + b[0] * 4096 + w[1] * 64 +
                    w[2],
                index);
}

int index_kqpkq(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    if (!one_pawn(ws, bs, 3, 2, 2, -1, w, b)) return refuse(index);
    return done((uint64_t)white_slot(w[2]) * 16777216 + w[0] * 262144 + b[0] * 4096 + w[1] * 64 +
                    b[1],
                index);
}

int index_kqqkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    if (!one_pawn(ws, bs, 3, 2, -1, 1, w, b) || gtb_pair_index[w[1]][w[2]] == GTB_NONE)
        return refuse(index);
    return done((uint64_t)black_slot(b[1]) * 8257536 + w[0] * 129024 + b[0] * 2016 +
                    (uint32_t)gtb_pair_index[w[1]][w[2]],
                index);
}

int index_kqrkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    if (!one_pawn(ws, bs, 3, 2, -1, 1, w, b)) return refuse(index);
    return done((uint64_t)black_slot(b[1]) * 16777216 + w[0] * 262144 + b[0] * 4096 + w[1] * 64 +
                    w[2],
                index);
}

// --- one pawn a side: mirrored by the pawn that the scheme names ------------------------------

int index_kpkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[2], b[2];
    // Only White's pawn decides the mirror; Black's pawn keeps its square in that frame and gets
    // 0..47 from b[1] - 8, so slot × 48 + that number runs over 1152 values.
    if (!one_pawn(ws, bs, 2, 2, 1, -1, w, b) || !pawn_rank_ok(b[1])) return refuse(index);
    return done(((uint64_t)white_slot(w[1]) * 48 + b[1] - 8) * 4096 + w[0] * 64 + b[0], index);
}

int index_kqpkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    if (!one_pawn(ws, bs, 3, 2, 2, -1, w, b) || !pawn_rank_ok(b[1])) return refuse(index);
    return done(((uint64_t)white_slot(w[2]) * 48 + b[1] - 8) * 262144 + w[0] * 4096 + b[0] * 64 +
                    w[1],
                index);
}

int index_kppkp(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    if (!one_pawn(ws, bs, 3, 2, -1, 1, w, b) || !pawn_rank_ok(w[1]) || !pawn_rank_ok(w[2]))
        return refuse(index);
    // 55 - s maps squares 8..55 onto 47..0; two White pawns on one square give GTB_NONE and are
    // refused.
    int q = gtb_pawn_pair48_index[55 - w[1]][55 - w[2]];
    if (q == GTB_NONE) return refuse(index);
    return done(((uint64_t)black_slot(b[1]) * 1128 + (uint32_t)q) * 4096 + w[0] * 64 + b[0], index);
}

// --- two or three White pawns ---------------------------------------------------------------

// Pawn-pair number of White's pawns at entries i and j, mirroring every square by the anchor.
int two_pawns(const uint32_t* ws, const uint32_t* bs, int n, int m, int i, int j, uint32_t* w,
              uint32_t* b) {
    if (!squares_ok(ws, n) || !squares_ok(bs, m)) return GTB_NONE;
    if (!pawn_rank_ok(ws[i]) || !pawn_rank_ok(ws[j]) || ws[i] == ws[j]) return GTB_NONE;
    uint32_t anchor, loose;
    anchor_of(ws[i], ws[j], &anchor, &loose);
    // The mirror is chosen from the unmoved anchor, then applied to the board copy and to anchor
    // and loose alike, so the pair is looked up with the anchor on files a to d.
    bool mirror = file_of(anchor) > 3;
    copy_mirrored(ws, bs, n, m, mirror, w, b);
    if (mirror) anchor = mirror_lr(anchor), loose = mirror_lr(loose);
    return gtb_pawn_pair_index[white_slot(anchor)][pawn_number(loose)];
}

int index_kppk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[1];
    // Pawns at entries 1 and 2 follow the king; 576 pair numbers × 4096 king squares give 2359296.
    int pp = two_pawns(ws, bs, 3, 1, 1, 2, w, b);
    if (pp == GTB_NONE) return refuse(index);
    return done((uint64_t)pp * 4096 + w[0] * 64 + b[0], index);
}

int index_kqppk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[4], b[1];
    int pp = two_pawns(ws, bs, 4, 1, 2, 3, w, b);
    if (pp == GTB_NONE) return refuse(index);
    return done((uint64_t)pp * 262144 + w[0] * 4096 + b[0] * 64 + w[1], index);
}

int index_kppkq(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    uint32_t w[3], b[2];
    int pp = two_pawns(ws, bs, 3, 2, 1, 2, w, b);
    if (pp == GTB_NONE) return refuse(index);
    return done((uint64_t)pp * 262144 + w[0] * 4096 + b[0] * 64 + b[1], index);
}

int index_kpppk(const uint32_t* ws, const uint32_t* bs, uint32_t* index) {
    if (!squares_ok(ws, 4) || !squares_ok(bs, 1)) return refuse(index);
    for (int i = 1; i < 4; i++)
        if (!pawn_rank_ok(ws[i])) return refuse(index);
    uint32_t wk = ws[0], bk = bs[0];
    // The triple table numbers only triples with at most one pawn on files e to h, so a triple
    // with two or three there is looked up again mirrored left-right, and only then are the kings
    // mirrored too.
    int r = gtb_pawn_triple_index[ws[1] - 8][ws[2] - 8][ws[3] - 8];
    if (r == GTB_NONE) {
        r = gtb_pawn_triple_index[mirror_lr(ws[1]) - 8][mirror_lr(ws[2]) - 8][mirror_lr(ws[3]) - 8];
        // After the mirror, a lookup fails only for a repeated square.
        if (r == GTB_NONE) return refuse(index);
        wk = mirror_lr(wk), bk = mirror_lr(bk);
    }
    // 8648 triple numbers × 4096 king squares give 35422208.
    return done((uint64_t)r * 4096 + wk * 64 + bk, index);
}

struct scheme_row {
    // Count of index values; each index function's results lie below it.
    uint32_t max_index;
    gtb_index_fn fn;
};

// Indexed by the scheme enum.
const scheme_row schemes[GTB_SCHEMES] = {
    //  max index   index function
    {29568, index_kqk},       {98304, index_kpk},       {1892352, index_kqkq},
    {931392, index_kqqk},     {1892352, index_kqrk},    {6291456, index_kqkp},
    {6291456, index_kqpk},    {2359296, index_kppk},    {4718592, index_kpkp},
    {19248768, index_kqqqk},  {59609088, index_kqqrk},  {59609088, index_kqrrk},
    {121110528, index_kqrbk}, {59609088, index_kqqkq},  {121110528, index_kqrkq},
    {198180864, index_kqqpk}, {402653184, index_kqrpk}, {150994944, index_kqppk},
    {402653184, index_kqpkq}, {150994944, index_kppkq}, {198180864, index_kqqkp},
    {402653184, index_kqrkp}, {301989888, index_kqpkp}, {110886912, index_kppkp},
    {35422208, index_kpppk},
};

void init_king_pairs() {
    int next = 0;
    // The first pass clears every number and records each pair's flip type.
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            gtb_kk_index[x][y]  = GTB_NONE;
            gtb_flip_type[x][y] = normalisation((uint32_t)x, (uint32_t)y);
        }
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            // Numbers go to normalised pairs in x-then-y scan order, the first time any pair
            // normalising to them is met; the scheme table's 29568 = 462 × 64 assumes 462 of them.
            if (x == y || gtb_kings_adjacent(x, y)) continue;
            int type = gtb_flip_type[x][y];
            int nx = (int)flip((uint32_t)x, type), ny = (int)flip((uint32_t)y, type);
            if (gtb_kk_index[nx][ny] == GTB_NONE) gtb_kk_index[nx][ny] = next++;
        }
    // The second pass wrote numbers only at normalised coordinates; this pass copies each to every
    // pair that normalises there.
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            if (x == y || gtb_kings_adjacent(x, y)) continue;
            int type           = gtb_flip_type[x][y];
            gtb_kk_index[x][y] = gtb_kk_index[flip((uint32_t)x, type)][flip((uint32_t)y, type)];
        }
}

void init_pairs_and_triples() {
    int next = 0;
    for (int x = 0; x < 64; x++) gtb_pair_index[x][x] = GTB_NONE;
    for (int x = 0; x < 63; x++)
        for (int y = x + 1; y < 64; y++) gtb_pair_index[x][y] = gtb_pair_index[y][x] = next++;
    // C(m,3): m = 5 gives 10, m = 63 gives 39711, and m below 3 gives 0.
    for (uint32_t m = 0; m < 64; m++) gtb_triple_base[m] = m * (m - 1) * (m - 2) / 6;
}

void init_pawn_tables() {
    for (auto& row : gtb_pawn_pair_index)
        for (int& v : row) v = GTB_NONE;
    int next = 0;
    // The first pawn runs only over files e to h and the second over every lower square; with the
    // anchor then mirrored onto a to d, this gives kppk's 576 pair numbers (2359296 = 576 × 4096).
    // Both unsigned loops stop when the counter drops from 8 to 7.
    for (uint32_t a = 55; a >= 8; a--) {
        if (file_of(a) < 4) continue;
        for (uint32_t b = a - 1; b >= 8; b--) {
            uint32_t anchor, loose;
            anchor_of(a, b, &anchor, &loose);
            if (file_of(anchor) > 3) anchor = mirror_lr(anchor), loose = mirror_lr(loose);
            int& v = gtb_pawn_pair_index[white_slot(anchor)][pawn_number(loose)];
            if (v == GTB_NONE) v = next++;
        }
    }
    next = 0;
    // 48 × 47 / 2 = 1128 numbers, the factor used by index_kppkp.
    for (int t = 0; t < 48; t++) gtb_pawn_pair48_index[t][t] = GTB_NONE;
    for (int t = 0; t < 47; t++)
        for (int u = t + 1; u < 48; u++)
            gtb_pawn_pair48_index[t][u] = gtb_pawn_pair48_index[u][t] = next++;

    // Order list: files e..h (h first) from the seventh rank down, then files a..d (d first).
    uint32_t order[48];
    int n = 0;
    for (int half = 0; half < 2; half++)
        for (int rank = 6; rank >= 1; rank--)
            for (int k = 0; k < 4; k++) order[n++] = (uint32_t)(rank * 8 + (half ? 3 - k : 7 - k));
    // 0xff bytes make every int -1, that is GTB_NONE.
    memset(gtb_pawn_triple_index, 0xff, sizeof gtb_pawn_triple_index);
    next = 0;
    for (int x = 0; x < 48; x++)
        for (int y = x + 1; y < 48; y++) {
            // x runs over the whole order list but y and z only over files a to d, so each
            // numbered triple has at most one pawn on e to h: 24 × C(24,2) + C(24,3) = 6624 + 2024
            // = 8648 numbers.
            if (file_of(order[y]) > 3) continue;
            for (int z = y + 1; z < 48; z++) {
                if (file_of(order[z]) > 3) continue;
                int a = (int)order[x] - 8, b = (int)order[y] - 8, c = (int)order[z] - 8;
                int number                     = next++;
                gtb_pawn_triple_index[a][b][c] = gtb_pawn_triple_index[a][c][b] = number;
                gtb_pawn_triple_index[b][a][c] = gtb_pawn_triple_index[b][c][a] = number;
                gtb_pawn_triple_index[c][a][b] = gtb_pawn_triple_index[c][b][a] = number;
            }
        }
}

} // namespace

void gtb_index_tables_init() {
    // gtb_reach_init runs first because init_king_pairs asks gtb_kings_adjacent; all tables must
    // be built before any index function runs, since those functions read them.
    gtb_reach_init();
    init_king_pairs();
    init_pairs_and_triples();
    init_pawn_tables();
}

uint32_t gtb_scheme_max_index(int scheme) {
    // An out-of-range scheme gives 0 here and a null function below.
    return scheme >= 0 && scheme < GTB_SCHEMES ? schemes[scheme].max_index : 0;
}

gtb_index_fn gtb_scheme_index_fn(int scheme) {
    return scheme >= 0 && scheme < GTB_SCHEMES ? schemes[scheme].fn : nullptr;
}
