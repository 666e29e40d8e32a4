// Tests of the four-piece endgame tables, against an independent model of the ending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "attacks.h"
#include "egt4pieces.h"
#include "transposition_table.h"

namespace {

Attacks const& attacks() {
    static Attacks const a;
    return a;
}

// ---------------------------------------------------------------------------------------------
// An independent model of the ending: squares 0..63 (a1 = 0), ray-walk moves, key by the
// documented layout. Used as the oracle for the tables.

struct Pos {
    int wk, bk;
    int sq[2]; // -1 when the piece is off the board
    int code[2];
    bool white_to_move;
};

bool on_board(int f, int r) {
    return f >= 0 && f < 8 && r >= 0 && r < 8;
}

int occupant(Pos const& p, int s) {
    if (p.wk == s) return 6;
    if (p.bk == s) return 14;
    for (int i = 0; i < 2; ++i)
        if (p.sq[i] == s) return p.code[i];
    return 0;
}

// Squares a piece of the given kind on `from` attacks (ray walk over the position).
std::vector<int> attacked(Pos const& p, int kind, int from) {
    static int const knight[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                     {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    static int const dirs[8][2]   = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                     {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
    std::vector<int> out;
    int f = from % 8, r = from / 8;
    if (kind == 2) {
        for (auto const& d : knight)
            if (on_board(f + d[0], r + d[1])) out.push_back(f + d[0] + 8 * (r + d[1]));
        return out;
    }
    int first = (kind == 3) ? 4 : 0, last = (kind == 4) ? 4 : 8;
    for (int i = first; i < last; ++i) {
        int x = f + dirs[i][0], y = r + dirs[i][1];
        while (on_board(x, y)) {
            out.push_back(x + 8 * y);
            if (kind == 6 || occupant(p, x + 8 * y)) break;
            x += dirs[i][0], y += dirs[i][1];
        }
    }
    return out;
}

bool piece_attacks(Pos const& p, bool white, int target) {
    for (int i = 0; i < 2; ++i) {
        if (p.sq[i] < 0 || ((p.code[i] & 8) == 0) != white) continue;
        for (int s : attacked(p, p.code[i] & 7, p.sq[i]))
            if (s == target) return true;
    }
    return false;
}

bool legal(Pos const& p) {
    if (std::abs(p.wk % 8 - p.bk % 8) <= 1 && std::abs(p.wk / 8 - p.bk / 8) <= 1) return false;
    return p.white_to_move ? !piece_attacks(p, true, p.bk) : !piece_attacks(p, false, p.wk);
}

bool in_check(Pos const& p) {
    return p.white_to_move ? piece_attacks(p, false, p.wk) : piece_attacks(p, true, p.bk);
}

std::vector<Pos> successors(Pos const& p) {
    std::vector<Pos> out;
    bool white = p.white_to_move;
    auto own   = [&](int s) {
        int o = occupant(p, s);
        return o && ((o & 8) == 0) == white;
    };
    auto try_move = [&](int mover, int to) { // mover: -1 king, 0/1 piece index
        if (own(to) || to == (white ? p.bk : p.wk)) return;
        Pos q = p;
        for (int i = 0; i < 2; ++i)
            if (q.sq[i] == to) q.sq[i] = -1;
        if (mover < 0)
            (white ? q.wk : q.bk) = to;
        else
            q.sq[mover] = to;
        q.white_to_move = !white;
        if (legal(q)) out.push_back(q);
    };
    for (int s : attacked(p, 6, white ? p.wk : p.bk)) try_move(-1, s);
    for (int i = 0; i < 2; ++i)
        if (p.sq[i] >= 0 && ((p.code[i] & 8) == 0) == white)
            for (int s : attacked(p, p.code[i] & 7, p.sq[i])) try_move(i, s);
    return out;
}

int transform(int t, int s) {
    if (t & 1) s ^= 56;
    if (t & 2) s ^= 7;
    if (t & 4) s = ((s & 7) << 3) | (s >> 3);
    return s;
}

// Key by the documented layout: the first symmetry (ranks, files, diagonal, in that order of
// bits) that puts the White king into a1 b1 c1 d1 b2 c2 d2 c3 d3 d4.
unsigned key_of(Pos const& p) {
    static int const triangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
    for (int t = 0; t < 8; ++t) {
        int wk = transform(t, p.wk);
        for (unsigned i = 0; i < 10; ++i) {
            if (triangle[i] != wk) continue;
            unsigned bk = static_cast<unsigned>(transform(t, p.bk));
            unsigned a  = p.sq[0] < 0 ? bk : static_cast<unsigned>(transform(t, p.sq[0]));
            unsigned b  = p.sq[1] < 0 ? bk : static_cast<unsigned>(transform(t, p.sq[1]));
            return unsigned(p.white_to_move) | a << 1 | b << 7 | bk << 13 | i << 19;
        }
    }
    ADD_FAILURE() << "no symmetry for the white king";
    return 0;
}

// Position of a key; false for keys that name no position (king index, shared squares).
bool decode(unsigned key, int code1, int code2, Pos& p) {
    static int const triangle[10] = {0, 1, 2, 3, 9, 10, 11, 18, 19, 27};
    unsigned index                = key >> 19;
    if (index > 9) return false;
    p.white_to_move = key & 1;
    p.wk            = triangle[index];
    p.bk            = static_cast<int>((key >> 13) & 63);
    int a = static_cast<int>((key >> 1) & 63), b = static_cast<int>((key >> 7) & 63);
    p.code[0] = code1, p.code[1] = code2;
    p.sq[0] = a == p.bk ? -1 : a;
    p.sq[1] = b == p.bk ? -1 : b;
    if (p.wk == p.bk || a == p.wk || b == p.wk) return false;
    if (p.sq[0] >= 0 && p.sq[0] == p.sq[1]) return false;
    return true;
}

std::string fen_of(Pos const& p) {
    static char const letters[] = "?PNBRQK??pnbrqk?";
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            int o = occupant(p, 8 * r + f);
            if (!o) {
                ++empty;
                continue;
            }
            if (empty) out += char('0' + empty);
            empty = 0;
            out += letters[o];
        }
        if (empty) out += char('0' + empty);
        if (r) out += '/';
    }
    return out + (p.white_to_move ? " w - - 0 1" : " b - - 0 1");
}

// Checks the byte of one key against its successors. `known` is the number of passes run: values
// of distance below it are final, and no unknown key may have a result of that length. Returns an
// empty text when the key is right.
std::string check_key(Egt4Pieces const& t, unsigned key, int known) {
    Pos p;
    unsigned char v = t[key];
    bool ok         = decode(key, t.piece1(), t.piece2(), p) && legal(p);
    if (!ok) return v == 254 ? "" : "legal value on an illegal key";
    if (v == 254) return "illegal value on a legal position";
    int best_win = 1000, worst_loss = -1, others = 0;
    std::vector<Pos> next = successors(p);
    for (Pos const& q : next) {
        unsigned char w = t[key_of(q)];
        if (w >= 253 || w % 128 >= known) {
            ++others;
        } else if ((w < 128) == p.white_to_move) {
            best_win = std::min(best_win, w % 128);
        } else {
            worst_loss = std::max(worst_loss, w % 128);
        }
    }
    bool mated = next.empty() && in_check(p);
    if (v == 255 || v == 253) {
        if (v == 253 && next.empty()) return mated ? "mate stored as draw" : "";
        if (v == 255 && next.empty()) return "mate or stalemate left unknown";
        if (best_win < known - 1) return "win left unknown or stored as draw";
        if (others == 0 && worst_loss + 1 < known && v == 253) return "loss stored as draw";
        if (others == 0 && worst_loss + 1 < known) return "loss left unknown";
        return "";
    }
    int d        = v % 128;
    bool winning = (v < 128) == p.white_to_move;
    if (d > known) return "value longer than the passes run";
    if (winning) return best_win == d - 1 ? "" : "win not one ply past its best move";
    if (d == 0) return mated ? "" : "mate value without mate";
    if (others || best_win < 1000 || worst_loss != d - 1) return "loss not forced in d - 1";
    return "";
}

// Memory lent to a table, with 64 guard bytes of 7 on either side.
struct Lent {
    std::vector<unsigned char> memory =
        std::vector<unsigned char>(Egt4Pieces::table_bytes + 128, 7);
    unsigned char* table() { return memory.data() + 64; }
    bool guards_intact() const {
        for (int i = 0; i < 64; ++i)
            if (memory[i] != 7 || memory[memory.size() - 1 - i] != 7) return false;
        return true;
    }
};

// Builds a table in lent memory: the first step and `passes` retrograde passes.
void build(Egt4Pieces& t, Lent& lent, int passes) {
    ASSERT_TRUE(t.set_memory(lent.table(), Egt4Pieces::table_bytes));
    for (int i = 0; i <= passes; ++i) t.create();
}

void check_keys(Egt4Pieces const& t, int known, unsigned stride) {
    int faults = 0;
    for (unsigned k = 0; k < t.size() && faults < 10; k += stride) {
        std::string why = check_key(t, k, known);
        if (!why.empty()) {
            ++faults;
            ADD_FAILURE() << t.name() << " key " << k << " value " << int(t[k]) << ": " << why;
        }
    }
}

// Same position under all eight board symmetries, through FEN text.
void check_symmetry(Egt4Pieces& t, Pos const& p) {
    std::vector<int> values;
    for (int s = 0; s < 8; ++s) {
        Pos q = p;
        q.wk  = transform(s, p.wk);
        q.bk  = transform(s, p.bk);
        for (int i = 0; i < 2; ++i)
            if (p.sq[i] >= 0) q.sq[i] = transform(s, p.sq[i]);
        values.push_back(t.eval(fen_of(q)));
        EXPECT_EQ(values.front(), values.back()) << fen_of(q);
    }
    // The same position with the colours exchanged (and the board mirrored) scores the opposite.
    Pos r = p;
    r.wk = p.bk ^ 56, r.bk = p.wk ^ 56, r.white_to_move = !p.white_to_move;
    for (int i = 0; i < 2; ++i) {
        r.code[i] = p.code[i] ^ 8;
        if (p.sq[i] >= 0) r.sq[i] = p.sq[i] ^ 56;
    }
    if (values.front() != 254 && values.front() != 255) {
        EXPECT_EQ(-values.front(), t.eval(fen_of(r))) << fen_of(r);
    }
}

// Positions with their stored values; `passes` is the number of passes after which it is final.
struct Stored {
    char const* table;
    char const* fen;
    int eval;
    int passes;
};
Stored const stored[] = {
    // table  position                                        eval    final after
    {"KBNK", "7k/4N3/6K1/4B3/8/8/8/8 b - - 0 1", 30000, 0},  // mated
    {"KBNK", "7K/4n3/6k1/4b3/8/8/8/8 w - - 0 1", -30000, 0}, // same, colours swapped
    {"KQKR", "8/8/8/8/8/1k6/8/QK5r w - - 0 1", -30000, 0},   // White mated
    {"KQKR", "k7/8/1Q6/8/8/8/8/7K b - - 0 1", 0, 0},         // stalemate
    {"KQKR", "8/8/8/8/8/8/8/Kk6 w - - 0 1", 254, 0},         // kings touch
    {"KQKR", "8/8/8/8/8/8/8/KQ4k1 w - - 0 1", 254, 0},       // Black in check
    {"KQKR", "k7/7Q/1K6/8/8/8/8/8 w - - 0 1", 29999, 1},     // Qh8 or Qb7 mates
    {"KQKR", "7k/Q7/6K1/8/8/8/8/8 b - - 0 1", 29998, 2},     // Kg8 Qa8
    {"KQKR", "8/r7/8/8/8/6k1/8/7K b - - 0 1", -29999, 1},    // Ra1 mates
    {"KBNK", "8/8/8/3k4/8/8/8/B3K3 w - - 0 1", 0, 101},      // bishop alone
};

} // namespace

TEST(Egt4PiecesKeys, KeyRules) {
    struct Case {
        unsigned key;
        bool legal;
    };
    // king index   bk            p2            p1           stm
    auto key = [](unsigned tri, unsigned bk, unsigned b, unsigned a, unsigned stm) {
        return tri << 19 | bk << 13 | b << 7 | a << 1 | stm;
    };
    Case const cases[] = {
        {key(10, 63, 20, 30, 1), false}, // king index 10
        {key(31, 63, 20, 30, 0), false}, // king index 31
        {key(0, 63, 20, 30, 1), true},   // Ka1 kh8, pieces on e3 and g4
        {key(0, 0, 20, 30, 1), false},   // black king on the white king's a1
        {key(0, 63, 20, 0, 1), false},   // piece 1 on a1
        {key(0, 63, 0, 30, 1), false},   // piece 2 on a1
        {key(9, 63, 30, 30, 0), false},  // both pieces on g4
        {key(9, 63, 63, 30, 0), true},   // piece 2 off the board
        {key(9, 63, 30, 63, 0), true},   // piece 1 off, piece 2 on g4
        {key(9, 63, 63, 63, 0), true},   // both off
    };
    for (Case const& c : cases) EXPECT_EQ(c.legal, Egt4Pieces::is_legal_key(c.key)) << c.key;

    // set_key then get_key gives the key back, or its diagonal twin.
    Egt4Pieces t(attacks(), white_queen, black_rook);
    for (unsigned k = 0; k < t.size(); k += 7919) {
        if (!Egt4Pieces::is_legal_key(k)) continue;
        t.set_key(k);
        unsigned back = t.get_key();
        EXPECT_TRUE(back == k || back == Egt4Pieces::get_mirror_key(k)) << k;
    }
}

TEST(Egt4PiecesRules, UnsupportedPiecesThrow) {
    struct Case {
        piece_t p1, p2;
        char const* generate;
        char const* previous;
    };
    Case const cases[] = {
        {white_pawn, black_rook, "pawns(1) not supported yet", "pawns(1) not supported yet"},
        {black_king, black_rook, "piece1==black_king", "piece1==black_king"},
        {no_piece_t, black_rook, "no_piece_id(1) error", "no_piece_id(1) not supported yet"},
        {white_queen, black_pawn, "pawns(4) not supported yet", "pawns(4) not supported yet"},
        {white_queen, white_king, "piece2==white_king", "piece2==white_king"},
    };
    std::vector<Move> moves;
    for (Case const& c : cases) {
        Egt4Pieces t(attacks(), c.p1, c.p2);
        t.set_key(1u << 19 | 63u << 13 | 20u << 7 | 30u << 1 | 1u);
        try {
            t.generate_moves(moves);
            ADD_FAILURE() << "no throw";
        } catch (std::logic_error const& e) {
            EXPECT_EQ(std::string("Egt4Pieces::generate_moves   ") + c.generate, e.what());
        }
        try {
            t.generate_previous_moves(moves);
            ADD_FAILURE() << "no throw";
        } catch (std::logic_error const& e) {
            EXPECT_EQ(std::string("Egt4Pieces::generate_previous_moves   ") + c.previous, e.what());
        }
        EXPECT_THROW(t.is_legal(), std::logic_error);
    }
    Egt4Pieces t(attacks(), white_pawn, black_rook);
    Lent memory;
    build(t, memory, -1);
    EXPECT_THROW(t.create(), std::logic_error);
}

TEST(Egt4PiecesRules, FenTexts) {
    Egt4Pieces t(attacks(), white_queen, black_rook);
    t.fen("8/8/8/3k4/8/8/1Q6/K6r b - - 0 1");
    EXPECT_EQ("8/8/8/3k4/8/8/1Q6/K6r b - - 0 1", t.fen());
    EXPECT_EQ(0, t.stm());
    EXPECT_EQ("K: a1  k: d5  Q: b2  r: h1  (black)", t.get_key_str());
    char const* bad[] = {
        "8/8/8/3k4/8/8/1B6/K7 w",   // a bishop in a KQKR table
        "8/8/8/3k4/8/8/1Q6/8 w",    // no white king
        "8/8/8/3k4/8/8/QQ6/K7 w",   // two queens
        "8/8/8/3k4/8/8/1Q6/K6R w",  // queen and a rook of the other colours
        "8/8/8/3k4/8/8/1Q6/K7/8 w", // nine ranks
        "8/8/8/3k4/8/8/1Q6/K8 w",   // nine files
        "8/8/8/3k4/8/8/1Q6/K7 x",   // bad side to move
    };
    for (char const* f : bad) {
        try {
            t.fen(f);
            ADD_FAILURE() << f;
        } catch (std::logic_error const& e) {
            EXPECT_EQ(size_t{0}, std::string(e.what()).rfind("Egt4Pieces::fen(", 0)) << e.what();
        }
    }
}

TEST(Egt4PiecesMemory, LoanRules) {
    Egt4Pieces t(attacks(), white_queen, black_rook);
    EXPECT_EQ(255, t.eval(1u)); // no memory
    // Refused: too small. A debug build says so in an assertion.
    std::vector<unsigned char> small(Egt4Pieces::table_bytes - 1, 7);
    EXPECT_DEBUG_DEATH(
        {
            EXPECT_FALSE(t.set_memory(small.data(), small.size()));
            EXPECT_EQ(1, t.create());
        },
        "lent memory smaller");
    EXPECT_EQ(small.size(), size_t(std::count(small.begin(), small.end(), 7)));
    EXPECT_FALSE(t.has_memory());

    // Lent, then taken back: nothing is read or written any more.
    Lent lent;
    ASSERT_TRUE(t.set_memory(lent.table(), Egt4Pieces::table_bytes));
    EXPECT_EQ(-1, t.step());
    EXPECT_TRUE(t.has_memory());
    t.clear();
    EXPECT_EQ(255, t.eval("k7/7Q/1K6/8/8/8/8/8 w"));
    EXPECT_EQ(1, t.create());
    EXPECT_EQ(-1, t.step());
    EXPECT_EQ(lent.memory.size(), size_t(std::count(lent.memory.begin(), lent.memory.end(), 7)));
}

// Passes of the partial builds of the quick tests.
int const partial_passes = 3;

// One partially built KQKR table shared by the quick tests (building costs most of their time).
struct Partial {
    Egt4Pieces table{attacks(), white_queen, black_rook};
    Lent lent;
    Partial() { build(table, lent, partial_passes); }
};
Partial& partial_kqkr() {
    static Partial p;
    return p;
}

// Built in the transposition table's memory behind the threshold, the table is the same as one
// built in private memory while the search stores and clears records all over the table.
TEST(Egt4PiecesMemory, TranspositionTableLoan) {
    TranspositionTable tt;
    tt.set_size(16); // 262,144 buckets: small enough to clear quickly
    tt.set_threshold(6000000);
    Egt4Pieces lent(attacks(), white_queen, black_rook);
    ASSERT_TRUE(lent.set_memory(tt.get_uchar_adress(), tt.bucket_count() * 64));
    uint64_t key = 0x9E3779B97F4A7C15ULL;
    for (int step = 0; step <= partial_passes; ++step) {
        lent.create();
        for (int i = 0; i < 20000; ++i) {
            key = key * 6364136223846793005ULL + 1442695040888963407ULL;
            TTrecord r;
            r.set_key(key);
            r.set_draft(static_cast<unsigned char>(i));
            r.set_score(i, 0);
            tt.write(r);
        }
        tt.clear();
    }
    EXPECT_TRUE(lent == partial_kqkr().table);
    lent.clear(); // the memory goes back before the array is replaced
    tt.set_size(32);
    EXPECT_EQ(255, lent.eval(1u));
    EXPECT_EQ(1, lent.create());
}

// A step run in slices (of a size that does not divide the table) gives the bytes of the step
// run at once; the step counter moves on only when a step's last key is done.
TEST(Egt4PiecesQuick, StepsInSlices) {
    Egt4Pieces sliced(attacks(), white_queen, black_rook);
    Lent memory;
    ASSERT_TRUE(sliced.set_memory(memory.table(), Egt4Pieces::table_bytes));
    unsigned const slice = 333331;
    EXPECT_EQ(0, sliced.create(slice));
    EXPECT_EQ(0, sliced.step());
    EXPECT_EQ(255, sliced.eval(1u)); // not all initial values are known yet
    int calls = 1;
    while (sliced.step() < partial_passes) {
        EXPECT_EQ(0, sliced.create(slice));
        ++calls;
    }
    // 16 slices for the first step, then 16 per pass, the last slice of each shorter.
    EXPECT_EQ(16 * (partial_passes + 1), calls);
    EXPECT_TRUE(sliced == partial_kqkr().table);
    EXPECT_TRUE(memory.guards_intact());
}

// Partial builds checked against the model on sampled keys, and the stored values.
TEST(Egt4PiecesQuick, PartialBuilds) {
    Egt4Pieces kbnk(attacks(), white_knight, white_bishop);
    Lent memory;
    build(kbnk, memory, partial_passes);
    EXPECT_TRUE(memory.guards_intact());
    EXPECT_TRUE(partial_kqkr().lent.guards_intact());
    for (Egt4Pieces* t : {&partial_kqkr().table, &kbnk}) {
        EXPECT_EQ(partial_passes, t->step());
        check_keys(*t, partial_passes, 61);
        for (Stored const& s : stored) {
            if (t->name() == s.table && s.passes <= partial_passes) {
                EXPECT_EQ(s.eval, t->eval(std::string(s.fen))) << s.fen;
            }
        }
    }
}

// The model notices wrong bytes (so that its silence above means something).
TEST(Egt4PiecesQuick, ModelFindsCorruptBytes) {
    struct Case {
        Pos pos;
        unsigned char bad;
    };
    Pos const mate_in_1 = {41, 56, {55, -1}, {white_queen, black_rook}, true}; // Kb6 Qh7, ka8
    Pos const stalemate = {7, 56, {41, -1}, {white_queen, black_rook}, false}; // Kh1 Qb6, ka8
    Case const cases[]  = {
         {mate_in_1, 3},   // too long
         {mate_in_1, 255}, // left unknown
         {mate_in_1, 253}, // stored as draw
         {stalemate, 0},   // mate without check
         {stalemate, 254}, // illegal
    };
    Egt4Pieces& t        = partial_kqkr().table;
    unsigned char* bytes = partial_kqkr().lent.table();
    for (Case const& c : cases) {
        unsigned const k         = key_of(c.pos);
        unsigned char const good = bytes[k];
        EXPECT_EQ("", check_key(t, k, partial_passes));
        bytes[k] = c.bad;
        EXPECT_NE("", check_key(t, k, partial_passes)) << fen_of(c.pos) << " " << int(c.bad);
        bytes[k] = good;
    }
}

TEST(Egt4PiecesQuick, SaveLoadRoundTrip) {
    Egt4Pieces& t          = partial_kqkr().table;
    unsigned char* memory  = partial_kqkr().lent.table();
    std::string const file = "egt4_round_trip.txt";
    t.save(file);

    Egt4Pieces back(attacks(), white_knight, white_bishop); // the file names its pieces
    back.load(file);
    EXPECT_EQ("KQKR", back.name());
    EXPECT_TRUE(back.ready());
    EXPECT_TRUE(back == t);
    EXPECT_EQ(0u, back.diff(t));
    // A finished table does not change under create().
    EXPECT_EQ(1, back.create());
    EXPECT_TRUE(back == t);

    // The text layout: name line, sixteen values a line.
    std::ifstream in(file);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ("begin{KQKR}", first);
    EXPECT_EQ("254 254 254 254 254 254 254 254 254 254 254 254 254 254 254 254 ", second);

    // One byte changed: unequal, and diff points at it.
    unsigned const k      = 1u << 19 | 63u << 13 | 20u << 7 | 30u << 1 | 1u;
    unsigned char const v = memory[k];
    memory[k]             = 0;
    EXPECT_TRUE(back != t);
    EXPECT_EQ(k, t.diff(back));
    memory[k] = v;

    // Damaged files.
    auto write = [&](std::string const& name, std::string const& text) {
        std::ofstream(name) << text;
        return name;
    };
    auto message = [&](std::string const& f) {
        try {
            back.load(f);
        } catch (std::runtime_error const& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ("Error: EGT not recognized", message(write("egt4_bad1.txt", "start{KQKR}\n1 2")));
    std::string const short_file = write("egt4_bad2.txt", "begin{KQKR}\n1 2 3");
    EXPECT_EQ("Egt4Pieces::load(" + short_file + ") failed    i=3\n", message(short_file));
    EXPECT_FALSE(back.ready());
    std::string const wide = write("egt4_bad3.txt", "begin{KQKR}\n1 300");
    EXPECT_EQ("Egt4Pieces::load(" + wide + ") failed    i=1\n", message(wide));
    std::string text = "begin{KBNK}\n";
    for (unsigned i = 0; i < Egt4Pieces::table_bytes; ++i) text += "253 ";
    EXPECT_EQ("Error while reading EGT", message(write("egt4_bad4.txt", text + "\nfinish")));
    EXPECT_EQ("no error", message(write("egt4_good.txt", text + "\nend{KBNK}")));
    EXPECT_EQ("KBNK", back.name());
    EXPECT_EQ(0, back.eval("7k/4N3/6K1/4B3/8/8/8/8 b"));
    for (char const* f : {"egt4_bad1.txt", "egt4_bad2.txt", "egt4_bad3.txt", "egt4_bad4.txt",
                          "egt4_good.txt", "egt4_round_trip.txt"})
        std::remove(f);

    try {
        t.save("no_such_dir/egt.txt");
        ADD_FAILURE() << "no throw";
    } catch (std::runtime_error const& e) {
        EXPECT_STREQ("Egt4Pieces::save  error", e.what());
    }
}

TEST(Egt4PiecesQuick, SymmetryOfPartialTable) {
    Egt4Pieces& t    = partial_kqkr().table;
    unsigned checked = 0;
    for (unsigned k = 0; k < t.size() && checked < 300; k += 10007) {
        Pos p;
        if (!decode(k, white_queen, black_rook, p)) continue;
        check_symmetry(t, p);
        ++checked;
    }
    EXPECT_GT(checked, 100u);
}

// Whole builds: known longest mates, no unknown entries, every value consistent with its
// successors (checked by the model and by the table's own self-test), symmetry, stored values.
TEST(Egt4PiecesFull, WholeBuilds) {
    struct Ending {
        piece_t p1, p2;
        // Longest mate in plies with (White, Black) to move: both pieces on, piece 2 off,
        // piece 1 off (Black's wins).
        int both[2], without2[2], without1_black_wins[2];
    };
    Ending const endings[] = {
        // KQKR: mate in 35 (Q v R), mate in 10 (Q v -), mate in 16 (- v R)
        {white_queen, black_rook, {69, 70}, {19, 20}, {32, 31}},
        // KBNK: mate in 33; bishop or knight alone never mates
        {white_knight, white_bishop, {65, 66}, {-1, -1}, {-1, -1}},
    };
    for (Ending const& e : endings) {
        Egt4Pieces t(attacks(), e.p1, e.p2);
        std::vector<unsigned char> memory(Egt4Pieces::table_bytes);
        ASSERT_TRUE(t.set_memory(memory.data(), memory.size()));
        int calls = 0, first_one = 0;
        while (!t.ready()) {
            ++calls;
            if (t.create() == 1 && first_one == 0) first_one = calls;
        }
        EXPECT_EQ(101, first_one);
        EXPECT_EQ(102, calls);
        std::vector<unsigned char> const copy = memory;
        EXPECT_EQ(1, t.create());
        EXPECT_TRUE(copy == memory);
        // The same table built in slices.
        Egt4Pieces sliced(attacks(), e.p1, e.p2);
        std::vector<unsigned char> slices_memory(Egt4Pieces::table_bytes);
        ASSERT_TRUE(sliced.set_memory(slices_memory.data(), slices_memory.size()));
        while (!sliced.ready()) sliced.create(65537);
        EXPECT_TRUE(slices_memory == memory) << t.name();

        int longest[3][2] = {{-1, -1}, {-1, -1}, {-1, -1}}; // [material][side], winner's mates
        for (unsigned k = 0; k < t.size(); ++k) {
            unsigned char v = t[k];
            ASSERT_NE(255, v) << k;
            if (v >= 253) continue;
            unsigned bk = (k >> 13) & 63, a = (k >> 1) & 63, b = (k >> 7) & 63;
            int material = (a != bk && b != bk) ? 0 : (a != bk) ? 1 : (b != bk) ? 2 : -1;
            ASSERT_GE(material, 0) << "mate with kings alone";
            if ((material == 2) != (v >= 128)) continue; // the side with the pieces wins
            int& m = longest[material][1 - (k & 1)];
            m      = std::max(m, v % 128);
        }
        for (int side = 0; side < 2; ++side) {
            EXPECT_EQ(e.both[side], longest[0][side]) << t.name() << " side " << side;
            EXPECT_EQ(e.without2[side], longest[1][side]) << t.name() << " side " << side;
            EXPECT_EQ(e.without1_black_wins[side], longest[2][side])
                << t.name() << " side " << side;
        }
        check_keys(t, 101, 1);
        EXPECT_TRUE(t.is_consistent());
        for (Stored const& s : stored) {
            if (t.name() == s.table) {
                EXPECT_EQ(s.eval, t.eval(std::string(s.fen))) << s.fen;
            }
        }
        for (unsigned k = 0; k < t.size(); k += 1009) {
            Pos p;
            if (decode(k, e.p1, e.p2, p)) check_symmetry(t, p);
        }
        std::string const stats = t.stats();
        EXPECT_EQ(size_t{32 * 9 * 8 + 32}, stats.size()); // 32 lines of 8 counts (7 + 2 chars)
        EXPECT_NE(std::string::npos, t.mate_in(0).find("mate in 0:   "));
    }
}
