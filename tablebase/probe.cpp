// Probes: argument checks, normalisation, value decoding, en-passant merge, colour swap.
#include "probe.h"

#include "cache.h"
#include "catalogue.h"
#include "gtb.h"
#include "indexing.h"

#include <pthread.h>

#include <cstring>

namespace {

pthread_mutex_t probe_lock;
int lock_ready = 0;

const uint16_t CODE_DRAW = 0, CODE_ILLEGAL = 3;

inline uint16_t make_code(unsigned plies, unsigned info) {
    return (uint16_t)(plies * 8 + info);
}

// One side's men: squares and codes, king first after sorting, count without the end mark.
struct side_men {
    uint32_t squares[GTB_MAX_MEN + 1];
    uint8_t codes[GTB_MAX_MEN + 1];
    int count;
};

// A probe position in the colours of the endgame as found.
struct position {
    side_men side[2]; // [0] White, [1] Black
    int stm;          // 0 White, 1 Black
    uint32_t ep;      // en-passant square or 64
};

// Copies one caller's list pair; 0 when a list is not ended within its size, holds a square
// outside 0..63 or a code outside 1..6, or not exactly one king.
int read_side(const uint32_t* squares, const uint8_t* codes, side_men* out, int* total) {
    int kings = 0, n = 0;
    for (; n < GTB_LIST_SIZE && codes[n] != 0; n++) {
        if (codes[n] > 6 || squares[n] > 63) return 0;
        if (*total >= GTB_MAX_MEN) return 0;
        (*total)++;
        out->squares[n] = squares[n];
        out->codes[n]   = codes[n];
        kings += codes[n] == 6;
    }
    if (n == GTB_LIST_SIZE || kings != 1) return 0;
    out->count      = n;
    out->squares[n] = GTB_NO_SQUARE;
    out->codes[n]   = 0;
    return 1;
}

// Sorts by piece code, highest first, exchanging each entry with every later higher one.
void sort_side(side_men* s) {
    for (int i = 0; i < s->count; i++)
        for (int j = i + 1; j < s->count; j++)
            if (s->codes[j] > s->codes[i]) {
                uint8_t c     = s->codes[i];
                uint32_t q    = s->squares[i];
                s->codes[i]   = s->codes[j];
                s->squares[i] = s->squares[j];
                s->codes[j]   = c;
                s->squares[j] = q;
            }
}

int occupied(const position& p, uint32_t sq) {
    for (const side_men& s : p.side)
        for (int i = 0; i < s.count; i++)
            if (s.squares[i] == sq) return 1;
    return 0;
}

// Keeps an en-passant square only when it lies behind an opponent's pawn that can just have
// made its double step: third rank (Black to move) or sixth (White to move), the square and
// the pawn's start square empty.
uint32_t check_ep(const position& p, uint32_t ep) {
    if (ep > 63) return GTB_NO_SQUARE;
    if ((ep >> 3) != (p.stm == 0 ? 5u : 2u)) return GTB_NO_SQUARE;
    uint32_t pawn = ep ^ 8, start = p.stm == 0 ? ep + 8 : ep - 8;
    if (occupied(p, ep) || occupied(p, start)) return GTB_NO_SQUARE;
    const side_men& them = p.side[1 - p.stm];
    for (int i = 0; i < them.count; i++)
        if (them.squares[i] == pawn && them.codes[i] == 1) return ep;
    return GTB_NO_SQUARE;
}

// Sorts both sides and finds the endgame; when only the colour-swapped material has a table,
// swaps colours (board turned over, side to move and en-passant square with it).
int find_endgame(position* p, int* id, int* swapped) {
    sort_side(&p->side[0]);
    sort_side(&p->side[1]);
    *swapped = 0;
    if (gtb_find_endgame(p->side[0].codes, p->side[1].codes, id)) return 1;
    if (!gtb_find_endgame(p->side[1].codes, p->side[0].codes, id)) return 0;
    side_men t = p->side[0];
    p->side[0] = p->side[1];
    p->side[1] = t;
    for (side_men& s : p->side)
        for (int i = 0; i < s.count; i++) s.squares[i] ^= 56;
    if (p->ep != GTB_NO_SQUARE) p->ep ^= 56;
    p->stm   = 1 - p->stm;
    *swapped = 1;
    return 1;
}

// Kings only: draw when the kings stand apart, else illegal.
uint16_t kings_only(const position& p) {
    uint32_t a = p.side[0].squares[0], b = p.side[1].squares[0];
    return gtb_kk_index[b][a] != GTB_NONE ? CODE_DRAW : CODE_ILLEGAL;
}

int endgame_index(int id, const position& p, uint32_t* index) {
    return gtb_endgames[id].index_fn(p.side[0].squares, p.side[1].squares, index);
}

// Merges the code c of an en-passant capture into the plain code q for the side to move.
uint16_t merge(uint16_t q, uint16_t c, int stm) {
    if (c == CODE_ILLEGAL) return q;
    if (q == CODE_ILLEGAL) return c;
    unsigned ci = c & 7, qi = q & 7;
    uint16_t lo = c < q ? c : q, hi = c < q ? q : c;
    if (stm == 0) {
        //  c \ q    draw   White mates   Black mates
        if (ci == 0) return qi == 1 ? q : c;
        if (ci == 1) return qi == 1 ? lo : c;
        return qi == 2 ? hi : q;
    }
    // Black to move: every choice exchanged for its opposite.
    if (ci == 0) return qi == 1 ? c : q;
    if (ci == 1) return qi == 1 ? hi : q;
    return qi == 2 ? lo : c;
}

// Fetches the stored code of an indexed position under the lock; 0 when there is none.
int fetch_dtm(int id, int side, uint32_t index, uint16_t* code, int hard) {
    gtb_endgame& e = gtb_endgames[id];
    pthread_mutex_lock(&probe_lock);
    int ok;
    if (gtb_dtm_cache_on()) {
        ok = gtb_dtm_block_get(id, side, index, code, hard);
        if (!ok && hard) e.status = GTB_STATUS_UNAVAILABLE;
    } else if (!hard) {
        ok = 0;
    } else if (!gtb_uncompressed) {
        e.status = GTB_STATUS_UNAVAILABLE;
        ok       = 0;
    } else {
        ok = gtb_read_raw_value(id, side, index, code);
        if (!ok) e.status = GTB_STATUS_UNAVAILABLE;
    }
    pthread_mutex_unlock(&probe_lock);
    return ok;
}

int dtm_core(position p, int hard, uint16_t* result);

// Plain code of a normalised position; 0 when it cannot be answered.
int plain_code(int id, const position& p, int hard, uint16_t* code) {
    if (gtb_endgames[id].status != 0) return 0;
    uint32_t index;
    if (!endgame_index(id, p, &index)) {
        *code = CODE_ILLEGAL;
        return 1;
    }
    return fetch_dtm(id, p.stm, index, code, hard);
}

// Tries every en-passant capture of the side to move and merges it into *code.
int en_passant(const position& p, int hard, uint16_t* code) {
    uint32_t e = p.ep, pawn = e ^ 8;
    const side_men& us   = p.side[p.stm];
    const side_men& them = p.side[1 - p.stm];
    int victim           = -1;
    for (int i = 0; i < them.count; i++)
        if (them.squares[i] == pawn) victim = i;
    if (victim < 0) return 1;
    int file = (int)(pawn & 7);
    for (int i = 0; i < us.count; i++) {
        if (us.codes[i] != 1) continue;
        bool beside =
            (file < 7 && us.squares[i] == pawn + 1) || (file > 0 && us.squares[i] == pawn - 1);
        if (!beside) continue;
        position q               = p;
        q.side[p.stm].squares[i] = e;
        side_men& t              = q.side[1 - p.stm];
        for (int j = victim; j < t.count; j++) {
            t.squares[j] = t.squares[j + 1];
            t.codes[j]   = t.codes[j + 1];
        }
        t.count--;
        q.stm = 1 - p.stm;
        q.ep  = GTB_NO_SQUARE;
        uint16_t c;
        if (!dtm_core(q, hard, &c)) return 0;
        if ((c & 7) == 1 || (c & 7) == 2) c = (uint16_t)(c + 8);
        *code = merge(*code, c, p.stm);
    }
    return 1;
}

// The DTM core on a position in its own colours (lists with end marks, any order).
int dtm_core(position p, int hard, uint16_t* result) {
    *result = CODE_ILLEGAL;
    if (p.side[0].count == 1 && p.side[1].count == 1) {
        *result = kings_only(p);
        return 1;
    }
    int swapped, id;
    if (!find_endgame(&p, &id, &swapped)) return 0;
    uint16_t code;
    if (!plain_code(id, p, hard, &code)) return 0;
    if (p.ep != GTB_NO_SQUARE && !en_passant(p, hard, &code)) return 0;
    if (swapped && code != CODE_DRAW && code != CODE_ILLEGAL) {
        unsigned info = code & 7;
        code          = (uint16_t)((code & ~7u) | (info == 1 ? 2u : info == 2 ? 1u : info));
    }
    *result = code;
    return 1;
}

// Reads and checks the caller's arguments into a position in the caller's colours.
int read_probe(unsigned stm, unsigned ep, const uint32_t* ws, const uint32_t* bs, const uint8_t* wp,
               const uint8_t* bp, position* p) {
    if (!gtb_is_started() || stm > 1 || !ws || !bs || !wp || !bp) return 0;
    int total = 0;
    if (!read_side(ws, wp, &p->side[0], &total) || !read_side(bs, bp, &p->side[1], &total))
        return 0;
    p->stm = (int)stm;
    p->ep  = check_ep(*p, ep);
    return 1;
}

int probe_dtm(int hard, unsigned stm, unsigned ep, unsigned castling, const uint32_t* ws,
              const uint32_t* bs, const uint8_t* wp, const uint8_t* bp, unsigned* info,
              unsigned* plies) {
    if (castling != 0) return 0;
    position p;
    uint16_t code = CODE_ILLEGAL;
    int ok        = read_probe(stm, ep, ws, bs, wp, bp, &p) && dtm_core(p, hard, &code);
    if (!ok) code = CODE_ILLEGAL;
    *info  = code & 7;
    *plies = code >> 3;
    return ok;
}

// The WDL core: 1 with the answer in *value.
int wdl_core(position p, int hard, unsigned* value) {
    *value = GTB_ILLEGAL;
    if (p.side[0].count == 1 && p.side[1].count == 1) {
        *value = kings_only(p);
        return 1;
    }
    int swapped, id;
    if (!find_endgame(&p, &id, &swapped)) return 0;
    gtb_endgame& e = gtb_endgames[id];
    if (e.status != 0) return 0;
    uint32_t index;
    if (!endgame_index(id, p, &index)) return 1;
    gtb_stats& s = gtb_counters;
    pthread_mutex_lock(&probe_lock);
    (hard ? s.wdl_hard_probes : s.wdl_soft_probes)++;
    unsigned v;
    int ok = 1;
    if (gtb_wdl_cache_find(id, p.stm, index, &v)) {
        s.wdl_hits++;
    } else {
        uint16_t code;
        if (gtb_dtm_block_get(id, p.stm, index, &code, hard)) {
            v = code & 3;
            if (index < e.max_index) gtb_wdl_fill_from_dtm(id, p.stm, index);
        } else if (!hard) {
            ok = 0;
        } else if (!gtb_uncompressed) {
            e.status = GTB_STATUS_UNAVAILABLE;
            ok       = 0;
        } else if (gtb_read_raw_value(id, p.stm, index, &code)) {
            v = code & 7;
        } else {
            e.status = GTB_STATUS_UNAVAILABLE;
            ok       = 0;
        }
    }
    if (!ok) (hard ? s.wdl_hard_unanswered : s.wdl_soft_unanswered)++;
    pthread_mutex_unlock(&probe_lock);
    if (!ok) return 0;
    static const unsigned swap_map[4] = {0, 2, 1, 3};
    *value                            = swapped ? swap_map[v & 3] : v;
    return 1;
}

int probe_wdl(int hard, unsigned stm, unsigned ep, unsigned castling, const uint32_t* ws,
              const uint32_t* bs, const uint8_t* wp, const uint8_t* bp, unsigned* info) {
    if (castling != 0) return 0;
    position p;
    if (!read_probe(stm, ep, ws, bs, wp, bp, &p)) {
        *info = GTB_ILLEGAL;
        return 0;
    }
    if (p.ep != GTB_NO_SQUARE) {
        uint16_t code;
        int ok = dtm_core(p, hard, &code);
        *info  = ok ? (code & 7u) : (unsigned)GTB_ILLEGAL;
        return ok;
    }
    unsigned v;
    int ok = wdl_core(p, hard, &v);
    *info  = ok ? v : (unsigned)GTB_ILLEGAL;
    return ok;
}

} // namespace

uint16_t gtb_unpack_dtm(int side, unsigned stored) {
    stored &= 0xff;
    if (stored == 0 || stored == 3) return (uint16_t)stored;
    unsigned n = stored >> 2, r = stored & 3;
    //  r   White to move        Black to move
    //  1   White mates 2n+1     White mates 2n
    //  2   Black mates 2n       Black mates 2n+1
    //  3   Black mates 2n+126   White mates 2n+126
    //  0   White mates 2n+127   Black mates 2n+127 (byte 252: White mates 254)
    if (side == 0) {
        switch (r) {
        case 1:
            return make_code(2 * n + 1, 1);
        case 2:
            return make_code(2 * n, 2);
        case 3:
            return make_code(2 * n + 126, 2);
        default:
            return make_code(2 * n + 127, 1);
        }
    }
    switch (r) {
    case 1:
        return make_code(2 * n, 1);
    case 2:
        return make_code(2 * n + 1, 2);
    case 3:
        return make_code(2 * n + 126, 1);
    default:
        return n == 63 ? make_code(254, 1) : make_code(2 * n + 127, 2);
    }
}

int gtb_lock_init() {
    if (lock_ready) return 1;
    lock_ready = pthread_mutex_init(&probe_lock, nullptr) == 0;
    return lock_ready;
}

void gtb_lock_destroy() {
    if (lock_ready) pthread_mutex_destroy(&probe_lock);
    lock_ready = 0;
}

int gtb_probe_dtm_hard(unsigned int stm, unsigned int ep, unsigned int castling, const uint32_t* ws,
                       const uint32_t* bs, const uint8_t* wp, const uint8_t* bp, unsigned int* info,
                       unsigned int* plies) {
    return probe_dtm(1, stm, ep, castling, ws, bs, wp, bp, info, plies);
}

int gtb_probe_dtm_soft(unsigned int stm, unsigned int ep, unsigned int castling, const uint32_t* ws,
                       const uint32_t* bs, const uint8_t* wp, const uint8_t* bp, unsigned int* info,
                       unsigned int* plies) {
    return probe_dtm(0, stm, ep, castling, ws, bs, wp, bp, info, plies);
}

int gtb_probe_wdl_hard(unsigned int stm, unsigned int ep, unsigned int castling, const uint32_t* ws,
                       const uint32_t* bs, const uint8_t* wp, const uint8_t* bp,
                       unsigned int* info) {
    return probe_wdl(1, stm, ep, castling, ws, bs, wp, bp, info);
}

int gtb_probe_wdl_soft(unsigned int stm, unsigned int ep, unsigned int castling, const uint32_t* ws,
                       const uint32_t* bs, const uint8_t* wp, const uint8_t* bp,
                       unsigned int* info) {
    return probe_wdl(0, stm, ep, castling, ws, bs, wp, bp, info);
}
