// Small retrograde solver for test tables: both kings and up to three White men
// (q, r, b, n, p) against a bare Black king; no castling, no en passant.
#include "solver.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// Marks an entry not decided yet. It differs from the three SOLVED_ values, and whatever still
// holds it after the search becomes a draw.
const uint8_t UNKNOWN = 255;

// Also serves as the eight slider directions in decide: rooks keep the four with one zero step,
// bishops the four with none.
const int king_steps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
const int knight_steps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2},
                                {1, -2},  {1, 2},  {2, -1},  {2, 1}};

// Square reached from s by (df, dr), or -1 off the board.
int step(int s, int df, int dr) {
    // Squares are numbered rank * 8 + file, so a1 is 0 and h8 is 63; e.g. step(7, 1, 0) goes off
    // the h-file and returns -1.
    int f = s % 8 + df, r = s / 8 + dr;
    return (f < 0 || f > 7 || r < 0 || r > 7) ? -1 : r * 8 + f;
}

bool adjacent(int a, int b) {
    // Chebyshev distance at most 1, so this is also true when a equals b.
    return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)) <= 1;
}

// sq[0] is White's king, sq[1] Black's king, and sq[2..n-1] White's men in the order of the men
// string.
struct pos {
    int sq[5];
    int n; // kings and men
};

// Whether White's man i (piece letter kind, or 'k') attacks target with occupancy occ.
bool man_attacks(char kind, int from, int target, uint64_t occ) {
    int df = target % 8 - from % 8, dr = target / 8 - from / 8;
    switch (kind) {
    case 'k':
        return from != target && adjacent(from, target);
    case 'n':
        return (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
    case 'p':
        // A White pawn takes one rank up, so only dr == 1 counts.
        return dr == 1 && std::abs(df) == 1;
    default:
        break;
    }
    // straight needs exactly one zero step and diagonal needs equal non-zero steps, so from ==
    // target matches neither and returns false.
    bool straight = (df == 0) != (dr == 0), diagonal = df != 0 && std::abs(df) == std::abs(dr);
    if (!((kind == 'r' && straight) || (kind == 'b' && diagonal) ||
          (kind == 'q' && (straight || diagonal))))
        return false;
    // Unit step toward target. Only squares strictly between the two are tested in occ, so
    // whatever stands on target never blocks.
    int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int s = step(from, sf, sr); s != target; s = step(s, sf, sr))
        if (occ >> s & 1) return false;
    return true;
}

class solver {
  public:
    explicit solver(const std::string& men) : men_(men) {
        t_.men      = men;
        t_.count    = 2 + (int)men.size();
        // One key per placement of every man, shared squares included, which classify marks
        // illegal; one man gives 64^3 = 2^18 keys per side.
        size_t size = (size_t)1 << (6 * t_.count);
        for (int s = 0; s < 2; s++) {
            t_.info[s].assign(size, UNKNOWN);
            t_.plies[s].assign(size, 0);
        }
        counter_.assign(size, 0);
        capture_max_.assign(size, 0);
        for (const char c : men) kinds_ += c;
    }

    solved_table run() {
        size_t size = t_.info[0].size();
        for (uint32_t k = 0; k < size; k++) classify(k);
        // Buckets are read in increasing ply, and decide pushes only at later plies, so the first
        // ply a position is decided at is its shortest. The bound is rechecked each pass because
        // the buckets grow.
        for (size_t ply = 0; ply < buckets_[0].size() || ply < buckets_[1].size(); ply++) {
            for (int side = 1; side >= 0; side--) {
                if (ply >= buckets_[side].size()) continue;
                std::vector<uint32_t> todo;
                todo.swap(buckets_[side][ply]);
                for (uint32_t k : todo) decide(side, k, (int)ply);
            }
        }
        // Positions that no mating line reached, for either side to move, are draws.
        for (int s = 0; s < 2; s++)
            for (uint8_t& v : t_.info[s])
                if (v == UNKNOWN) v = SOLVED_DRAW;
        return std::move(t_);
    }

  private:
    std::string men_, kinds_;
    solved_table t_;
    std::vector<uint8_t> counter_, capture_max_;
    std::vector<std::vector<uint32_t>> buckets_[2];

    // Six bits per square with sq[0] lowest. For kqk with White's king on b6 (41), Black's king on
    // a8 (56) and the queen on h7 (55), k = 41 + 56 * 64 + 55 * 4096.
    pos decode(uint32_t k) const {
        pos p;
        p.n = t_.count;
        for (int i = 0; i < p.n; i++, k >>= 6) p.sq[i] = (int)(k & 63);
        return p;
    }
    uint32_t encode(const pos& p) const { return solved_table::key(p.sq, p.n); }
    // Index 1 is Black's king and has no letter, so every caller skips it.
    char kind(int i) const { return i == 0 ? 'k' : kinds_[i - 2]; }
    static uint64_t occupancy(const pos& p) {
        uint64_t o = 0;
        for (int i = 0; i < p.n; i++) o |= 1ull << p.sq[i];
        return o;
    }
    // Whether White attacks target; men in skip (bits) are ignored as attackers and blockers.
    bool white_attacks(const pos& p, int target, uint64_t occ, int skip = -1) const {
        for (int i = 0; i < p.n; i++) {
            if (i == 1 || i == skip) continue;
            if (man_attacks(kind(i), p.sq[i], target, occ)) return true;
        }
        return false;
    }
    void push(int side, uint32_t k, int ply) {
        if ((int)buckets_[side].size() <= ply) buckets_[side].resize(ply + 1);
        buckets_[side][ply].push_back(k);
    }

    // Result of a position after a capture or a promotion, in the table it converts into.
    static void convert(const std::string& men, const pos& p, int side, int* info, int* plies) {
        // Bare kings are a draw. Otherwise the position is read from the solved table of the new
        // men, so tables are built from the ones they convert into.
        if (men.empty()) {
            *info  = SOLVED_DRAW;
            *plies = 0;
            return;
        }
        // This may start a whole solver run for the smaller or promoted table before this table is
        // stored.
        const solved_table& t = solve(men);
        uint32_t k            = solved_table::key(p.sq, p.n);
        *info                 = t.info[side][k];
        *plies                = t.plies[side][k];
    }

    void classify(uint32_t k) {
        pos p      = decode(k);
        uint64_t o = occupancy(p);
        // Two men on one square leave fewer bits set than men, and such keys are illegal for both
        // sides.
        if (__builtin_popcountll(o) != p.n) {
            t_.info[0][k] = t_.info[1][k] = SOLVED_ILLEGAL;
            return;
        }
        for (int i = 2; i < p.n; i++)
            if (kind(i) == 'p' && (p.sq[i] < 8 || p.sq[i] >= 56)) {
                t_.info[0][k] = t_.info[1][k] = SOLVED_ILLEGAL;
                return;
            }
        int bk              = p.sq[1];
        // Uses the full occupancy, so a man standing between a slider and Black's king blocks the
        // check.
        bool black_in_check = white_attacks(p, bk, o);
        // White to move: illegal when Black is in check; promotions looked up now.
        if (black_in_check) {
            // White could take the king. This also covers touching kings, since White's king
            // attacks Black's.
            t_.info[0][k] = SOLVED_ILLEGAL;
        } else {
            int best = -1;
            // Only promotions leave this table on White's move; decide finds all other White moves
            // backwards. A pawn on the seventh rank (48..55) with an empty square ahead tries each
            // piece, and the result is read with Black to move.
            for (int i = 2; i < p.n; i++) {
                if (kind(i) != 'p' || p.sq[i] < 48 || (o >> (p.sq[i] + 8) & 1)) continue;
                for (char promoted : std::string("qrbn")) {
                    std::string sub = men_;
                    // The letter order is kept, so q.sq lines up with the promoted table's men.
                    sub[i - 2]      = promoted;
                    pos q           = p;
                    q.sq[i] += 8;
                    int info, plies;
                    convert(sub, q, 1, &info, &plies);
                    // Keeps the shortest winning promotion: a result of mate in 8 plies with Black
                    // to move gives 9 here.
                    if (info == SOLVED_WHITE_MATES && (best < 0 || plies + 1 < best))
                        best = plies + 1;
                }
            }
            // If a shorter line is found backwards, it reaches decide first, and this entry is
            // then ignored.
            if (best >= 0) push(0, k, best);
        }
        // Black to move: illegal when the kings touch.
        if (adjacent(p.sq[0], bk)) {
            // Touching kings leave White's king in check, so Black cannot be the side to move.
            t_.info[1][k] = SOLVED_ILLEGAL;
            return;
        }
        int moves = 0, capture_max = -1;
        bool escape = false;
        for (const auto& d : king_steps) {
            int t = step(bk, d[0], d[1]);
            if (t < 0) continue;
            int victim = -1;
            for (int i = 2; i < p.n; i++)
                if (p.sq[i] == t) victim = i;
            // Black's king leaves bk, so a slider checking along that line still attacks t behind
            // it. On a capture, t stays occupied, now by the capturing king.
            uint64_t occ = (o & ~(1ull << bk)) | (1ull << t);
            if (victim >= 0) occ = o & ~(1ull << bk);
            // Skipping the victim means only White's other men can defend the captured square.
            if (white_attacks(p, t, occ, victim)) continue;
            if (victim < 0) {
                moves++;
                continue;
            }
            // The taken man is dropped and the rest keep their order, so q and sub fit the smaller
            // table, which is read with White to move.
            pos q;
            q.n     = p.n - 1;
            q.sq[0] = p.sq[0];
            q.sq[1] = t;
            std::string sub;
            for (int i = 2, j = 2; i < p.n; i++)
                if (i != victim) q.sq[j++] = p.sq[i], sub += kind(i);
            int info, plies;
            convert(sub, q, 0, &info, &plies);
            // Black picks the longest loss among its losing captures. Any capture that does not
            // lose makes the position a draw, since Black can choose it.
            if (info == SOLVED_WHITE_MATES)
                capture_max = std::max(capture_max, plies);
            else
                escape = true;
        }
        if (escape) {
            t_.info[1][k] = SOLVED_DRAW;
        } else if (moves == 0 && capture_max < 0) {
            if (black_in_check)
                push(1, k, 0);
            else
                t_.info[1][k] = SOLVED_DRAW;
        } else if (moves == 0) {
            // Only captures remain and all of them lose, so the position is lost one ply after the
            // longest.
            push(1, k, capture_max + 1);
        } else {
            // Black has quiet moves. counter_ is how many of them decide must see lost, and
            // capture_max_ is the ply floor set by captures (0 when there are none, since
            // capture_max is then -1).
            counter_[k]     = (uint8_t)moves;
            capture_max_[k] = (uint8_t)(capture_max + 1);
        }
    }

    void decide(int side, uint32_t k, int ply) {
        // Already settled: illegal, a draw, or reached earlier at a lower ply, which is then the
        // shortest.
        if (t_.info[side][k] != UNKNOWN) return;
        t_.info[side][k]  = SOLVED_WHITE_MATES;
        t_.plies[side][k] = (uint8_t)ply;
        pos p             = decode(k);
        uint64_t o        = occupancy(p);
        if (side == 1) {
            // White's moves back into this position.
            for (int i = 0; i < p.n; i++) {
                if (i == 1) continue;
                int s    = p.sq[i];
                auto add = [&](int from) {
                    pos q       = p;
                    q.sq[i]     = from;
                    uint32_t qk = encode(q);
                    if (t_.info[0][qk] == UNKNOWN) push(0, qk, ply + 1);
                };
                char c = kind(i);
                if (c == 'p') {
                    // A pawn on rank 3 or higher came from one square below if that square is
                    // empty. One on rank 4 (s / 8 == 3) may also have made the double step through
                    // two empty squares.
                    if (s >= 16 && !(o >> (s - 8) & 1)) add(s - 8);
                    if (s / 8 == 3 && !(o >> (s - 8) & 1) && !(o >> (s - 16) & 1)) add(s - 16);
                } else if (c == 'k' || c == 'n') {
                    for (const auto& d : (c == 'k' ? king_steps : knight_steps)) {
                        int f = step(s, d[0], d[1]);
                        if (f >= 0 && !(o >> f & 1)) add(f);
                    }
                } else {
                    // Sliders walk back along each direction until a man or the edge stops them.
                    for (const auto& d : king_steps) {
                        bool diagonal = d[0] != 0 && d[1] != 0;
                        if ((c == 'r' && diagonal) || (c == 'b' && !diagonal)) continue;
                        for (int f = step(s, d[0], d[1]); f >= 0 && !(o >> f & 1);
                             f     = step(f, d[0], d[1]))
                            add(f);
                    }
                }
            }
        } else {
            // Black's king moves back into this position.
            for (const auto& d : king_steps) {
                // White mates here, so each Black position whose king stood on f has one more
                // quiet move that loses.
                int f = step(p.sq[1], d[0], d[1]);
                if (f < 0 || (o >> f & 1)) continue;
                pos q       = p;
                q.sq[1]     = f;
                uint32_t qk = encode(q);
                // A counter of 0 means classify queued or settled the position, or it was already
                // queued here.
                if (t_.info[1][qk] != UNKNOWN || counter_[qk] == 0) continue;
                // After the last quiet move is lost, Black's longest defence is this one, since
                // plies only rise. E.g. three quiet moves lost at plies 5, 7 and 9 give max(10,
                // capture_max_).
                if (--counter_[qk] == 0) push(1, qk, std::max(ply + 1, (int)capture_max_[qk]));
            }
        }
    }
};

} // namespace

const solved_table& solve(const std::string& men) {
    // A process-wide cache keyed by the men string. Each table keeps its address for the rest of
    // the process, so returned references stay valid.
    static std::map<std::string, std::unique_ptr<solved_table>> done;
    auto it = done.find(men);
    if (it != done.end()) return *it->second;
    if (men.size() > 3) throw std::runtime_error("too many men");
    // The entry is stored only after run returns, so the tables it converts into are solved and
    // stored first, during run.
    auto t = std::make_unique<solved_table>(solver(men).run());
    return *(done[men] = std::move(t));
}
