// Tests of the evaluation's parts on bare placements: pawn structure, mobility, the material
// cache and the special-ending scores.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "attacks.h"
#include "board_position.h"
#include "endgame_recognisers.h"
#include "material.h"
#include "mobility.h"
#include "pawn_hash.h"

namespace {

BoardPosition board(std::string const& fen) {
    BoardPosition p;
    p.fen(fen);
    return p;
}

BitBoard squares(std::initializer_list<char const*> names) {
    BitBoard b;
    for (char const* n : names) b.set_square(Square(std::string(n)));
    return b;
}

Attacks const& attacks() {
    static const Attacks a;
    return a;
}

TEST(PawnStructure, IslandTable) {
    EXPECT_EQ(PHTrecord::pawn_island_table[0], 0);
    EXPECT_EQ(PHTrecord::pawn_island_table[1], 1);
    EXPECT_EQ(PHTrecord::pawn_island_table[5], 2);
    EXPECT_EQ(PHTrecord::pawn_island_table[0xff], 1);
    EXPECT_EQ(PHTrecord::pawn_island_table[0x55], 4);
    EXPECT_EQ(PHTrecord::pawn_island_table[0x81], 2);
}

// Each row: White pawns, Black pawns, then the record's counts (Black minus White) and base
// passed scores.
struct PawnCase {
    std::initializer_list<char const*> white, black;
    int doubled, weak, isolated, islands, rook_pawns, passed_white, passed_black;
};

TEST(PawnStructure, Counts) {
    const PawnCase cases[] = {
        // clang-format off
        //  White               Black          dbl  weak  iso  isl  rook  passW  passB
        {{"e2", "e7"},          {},             0,   -2,   -2,  -1,   0,   200,     0},
        {{"e2", "e6"},          {},            -1,   -2,   -2,  -1,   0,   100,     0},
        {{"d4", "e3"},          {},             0,   -1,    0,  -1,   0,    50,     0},
        {{"a2"},                {},             0,   -1,   -1,  -1,  -1,     0,     0},
        {{"a5", "b5"},          {},             0,    0,    0,  -1,  -1,   200,     0},
        {{"e4"},                {"d5"},         0,    0,    0,   0,   0,     0,     0},
        {{"e4"},                {"e5", "h2"},   0,    1,    1,   1,   1,     0,   200},
        {{"a2", "b2", "c2"},    {"a7", "c7"},   0,    2,    2,   1,   0,     0,     0},
        {{"g2", "h2", "h3"},    {"g7", "h7"},  -1,    0,    0,   0,  -1,     0,     0},
        // clang-format on
    };
    for (PawnCase const& c : cases) {
        PHTrecord r;
        r.set_pawns(squares(c.white), squares(c.black));
        SCOPED_TRACE(testing::Message() << "white " << squares(c.white).dump());
        EXPECT_EQ(r.doubled, c.doubled);
        EXPECT_EQ(r.weak_count, c.weak);
        EXPECT_EQ(r.isolated, c.isolated);
        EXPECT_EQ(r.islands, c.islands);
        EXPECT_EQ(r.rook_pawns, c.rook_pawns);
        EXPECT_EQ(r.passed_score[0], c.passed_white);
        EXPECT_EQ(r.passed_score[1], c.passed_black);
    }
}

TEST(PawnStructure, PassedPawnSets) {
    PHTrecord r;
    r.set_pawns(squares({"d4", "e3"}), squares({"g6"}));
    EXPECT_EQ(r.weak[0], squares({"e3"}));
    EXPECT_EQ(r.passed[0], squares({"d4", "e3"}));
    EXPECT_EQ(r.stop(0), squares({"d5", "e4"}));
    EXPECT_EQ(r.front(0), squares({"d6", "d7", "d8", "e5", "e6", "e7", "e8"}));
    EXPECT_EQ(r.behind(0), squares({"d1", "d2", "d3", "e1", "e2"}));
    EXPECT_EQ(r.passed[1], squares({"g6"}));
    EXPECT_EQ(r.stop(1), squares({"g5"}));
    EXPECT_EQ(r.front(1), squares({"g4", "g3", "g2", "g1"}));
    EXPECT_EQ(r.behind(1), squares({"g7", "g8"}));
    EXPECT_EQ(r.open(0), ~(BitBoard(d_file) | BitBoard(e_file)));
    EXPECT_EQ(r.open(1), ~BitBoard(g_file));
    // A white pawn beside the black one's path stops it being passed.
    r.set_pawns(squares({"h4"}), squares({"g6"}));
    EXPECT_FALSE(r.passed[1]);
    EXPECT_FALSE(r.passed[0]);
}

TEST(PawnHashTable, ReadWriteAndEmptySlots) {
    PawnHashTable t;
    EXPECT_FALSE(t.read(12345));
    PHTrecord r;
    r.key = 12345;
    r.set_pawns(squares({"a2"}), BitBoard());
    t.set_current(r);
    t.write();
    t.set_current(PHTrecord());
    EXPECT_TRUE(t.read(12345));
    EXPECT_EQ(t.get_current().rook_pawns, -1);
    // Another key of the same slot replaces nothing on a read.
    EXPECT_FALSE(t.read(12345 + PawnHashTable::table_size));
    EXPECT_TRUE(t.read(12345));
    t.clear();
    EXPECT_FALSE(t.read(12345));
}

TEST(Mobility, SafeSquaresAndLookThrough) {
    Mobility m(attacks());
    // Knight in the corner with two free squares.
    m.compute(board("7k/8/8/8/8/8/8/N6K w"));
    EXPECT_EQ(m.safe_knight_mobility(), -12);
    EXPECT_EQ(m.safe_mobility(), -12);
    // A bishop sees through its own queen: 7 squares instead of 3.
    m.compute(board("7k/8/8/8/8/8/3Q4/2B4K w"));
    EXPECT_EQ(m.safe_bishop_mobility(), 0);
    // Doubled rooks see through each other; a queen sees through nothing.
    m.compute(board("7k/8/8/8/8/8/R7/R6K w"));
    EXPECT_EQ(m.safe_rook_mobility(), 2 * 34);
    // Squares attacked by an enemy pawn are not safe for a knight.
    m.compute(board("7k/8/8/8/8/1p6/8/N6K w"));
    EXPECT_EQ(m.safe_knight_mobility(), -28);
}

TEST(Mobility, HangingAndUndefended) {
    Mobility m(attacks());
    // A defended rook attacked by a pawn hangs.
    BoardPosition p = board("7k/8/8/4p3/3R4/2K5/8/8 w");
    m.compute(p);
    EXPECT_EQ(m.hanging_pieces(p), -1);
    // An undefended pawn attacked by a knight hangs; the black knight and king are undefended.
    p = board("7k/8/8/8/2n5/8/3P4/K7 w");
    m.compute(p);
    EXPECT_EQ(m.hanging_pieces(p), -1);
    EXPECT_EQ(m.undefended_pieces(p), 2 - 2);
}

TEST(Mobility, KingAttackNeedsTwoKinds) {
    Mobility m(attacks());
    // The black queen alone on the white king's box counts nothing.
    m.compute(board("k7/8/8/8/8/8/3q4/4K3 w"));
    EXPECT_GT(m.attacks_on_white_king(), 0);
    EXPECT_EQ(m.attackweight_white_king(), 0);
    EXPECT_EQ(m.king_safety(), 0);
    // Queen and knight: weight 128.
    m.compute(board("k7/8/8/8/8/5n2/3q4/4K3 w"));
    EXPECT_EQ(m.attackweight_white_king(), 128);
    EXPECT_EQ(m.king_safety(), -128 * m.attacks_on_white_king());
}

// Every set and sum after a compute equals that of a fresh object, whatever came before.
TEST(Mobility, ComputeStartsAfresh) {
    BoardPosition const before = board("r2qk2r/pp3ppp/2n1bn2/3pp3/3PP1Q1/2N1BN2/PP3PPP/R3K2R w");
    BoardPosition const after  = board("4k3/8/8/8/8/8/8/R3K3 w");
    Mobility used(attacks());
    used.compute(before);
    used.compute(after);
    Mobility fresh(attacks());
    fresh.compute(after);
    EXPECT_EQ(used.white_queen_attacks(), fresh.white_queen_attacks());
    EXPECT_EQ(used.white_knight_attacks(), fresh.white_knight_attacks());
    EXPECT_EQ(used.black_bishop_attacks(), fresh.black_bishop_attacks());
    EXPECT_EQ(used.white_rook_attacks(), fresh.white_rook_attacks());
    EXPECT_EQ(used.white_safe_queen_squares(), fresh.white_safe_queen_squares());
    EXPECT_EQ(used.safe_queen_checks(), 0);
    EXPECT_EQ(used.king_safety(), fresh.king_safety());
    EXPECT_EQ(used.white_attacks(), fresh.white_attacks());
    EXPECT_EQ(used.black_attacks(), fresh.black_attacks());
}

TEST(MaterialCache, PrefillAndEviction) {
    std::vector<uint64_t> const& list = tp();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list.back(), 0u);
    std::set<unsigned> slots;
    for (uint64_t s : list) slots.insert(Material::slot(s));
    EXPECT_EQ(slots.size(), list.size());
    uint64_t const start = 0x0001222800012228ULL;
    MaterialIndex start_mi;
    start_mi.set_index(start);
    EXPECT_NE(std::find(list.begin(), list.end(), start), list.end());
    EXPECT_EQ(Material::slot(0), 0u);

    Material cache;
    MaterialIndex bare;
    EXPECT_EQ(cache.get_eval(bare), 0);
    EXPECT_EQ(cache.get_eval(start_mi), 0);
    for (uint64_t s : list) {
        MaterialIndex mi;
        mi.set_index(s);
        ASSERT_EQ(cache.get_eval(mi), mi.value());
    }
    // Two signatures of one slot evict each other and still give their own values.
    MaterialIndex kqk, other;
    kqk.set_index(0x10000ULL << 32);
    uint64_t candidate = 0;
    for (uint64_t w = 0; w < 0x20000 && !candidate; w += 0x1)
        for (uint64_t b = 0; b < 0x9 && !candidate; ++b) {
            uint64_t s = w << 32 | b;
            if (s != kqk.index() && Material::slot(s) == Material::slot(kqk.index())) candidate = s;
        }
    ASSERT_NE(candidate, 0u);
    other.set_index(candidate);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.get_eval(kqk), 1000);
        EXPECT_EQ(cache.get_eval(other), other.value());
    }
}

// Special endings with White the strong side; each row is also checked colour-flipped, where
// the score negates.
struct EndingCase {
    char const* fen;
    char const* ending;
    int score;
};

int score_of(std::string const& ending, BoardPosition const& p, float total) {
    static const Distance d;
    if (ending == "KQK") return endgame::KQK(p, d, total);
    if (ending == "KRK") return endgame::KRK(p, d, total);
    if (ending == "KNNK") return endgame::KNNK(p);
    if (ending == "KBBK") return endgame::KBBK(p, d);
    if (ending == "KBNK") return endgame::KBNK(p, d);
    if (ending == "KPK") return endgame::KPK(p, d);
    if (ending == "KBPK") return endgame::KBPK(p, d, total);
    if (ending == "KRPKR") return endgame::KRPKR(p, d);
    if (ending == "KQKR") return endgame::KQKR(p, d);
    ADD_FAILURE() << "unknown ending " << ending;
    return 0;
}

TEST(EndgameRecognisers, Table) {
    float const total        = 123.75f; // the weighted total these scores may read
    const EndingCase cases[] = {
        // lone king in the corner, kings in opposition: |total| + 1000 - 20
        {"k7/8/K7/8/8/8/8/7Q w", "KQK", 1103},
        {"8/8/8/3k4/8/8/8/R3K3 b", "KRK", 123 + 0 - 40},
        {"8/8/8/8/2k5/8/8/R3K3 w", "KRK", 123 + 800 - 30},
        {"7k/8/8/8/8/8/8/1NN1K3 w", "KNNK", 100},
        {"8/7k/8/8/8/8/8/1NN1K3 w", "KNNK", 0},
        // same-coloured bishops: a draw wherever the kings are
        {"4k3/8/8/8/8/4B3/8/2B1K3 w", "KBBK", 0},
        {"8/8/8/4k3/8/8/8/2B1KB2 w", "KBBK", 1000 - 100 - 30 + 0 - 4},
        // bishop and knight: light bishop drives to a8/h1, dark bishop to a1/h8
        {"k7/8/2K5/8/8/8/8/1B4N1 w", "KBNK", 660 - 0 - 2},
        {"k7/8/2K5/8/8/8/8/2B3N1 w", "KBNK", 660 - 70 - 2},
        // king and pawn
        {"8/4k3/8/4K3/4P3/8/8/8 w", "KPK", 0},
        {"8/4k3/8/4K3/4P3/8/8/8 b", "KPK", 403},
        {"6k1/8/8/7P/8/8/8/K7 w", "KPK", 0},
        {"4k3/8/8/P7/8/8/8/K7 w", "KPK", 4},
        {"8/8/8/8/8/k7/6P1/7K b", "KPK", 300 + 6},
        {"8/8/8/8/8/5k2/6P1/K7 b", "KPK", 0},
        {"8/8/8/8/8/5k2/6P1/K7 w", "KPK", 300 + 1},
        {"8/2k1P3/8/4K3/8/8/8/8 w", "KPK", 700 + 2},
        {"3k4/4P3/8/4K3/8/8/8/8 w", "KPK", 0},
        {"8/3kP3/8/4K3/8/8/8/8 w", "KPK", 700 + 1},
        // bishop and rook pawn: wrong bishop with the king in the corner draws
        {"7k/8/8/7P/8/8/8/KB6 w", "KBPK", 0},
        {"6k1/8/8/7P/8/8/8/KB6 w", "KBPK", 0},
        {"7k/8/8/7P/8/8/8/K1B5 w", "KBPK", 123},
        {"5k2/8/8/7P/8/8/8/KB6 w", "KBPK", 123},
        // rook and pawn against rook
        {"4k3/8/8/4P3/8/8/8/K3R2r w", "KRPKR", 10},
        {"4r3/8/4K3/4P3/8/8/8/k6R w", "KRPKR", 100 * (7 - 3) + 10 - 10},
        {"4r3/8/8/8/8/8/4P3/k3K2R w", "KRPKR", 100 * (6 - 5) + 10 - 10},
        // queen against rook
        {"k7/8/2K5/8/8/8/8/3Q3r w", "KQKR", 360 - 2 + 7},
    };
    for (EndingCase const& c : cases) {
        SCOPED_TRACE(c.fen);
        BoardPosition p = board(c.fen);
        EXPECT_EQ(score_of(c.ending, p, total), c.score);
        p.flip();
        EXPECT_EQ(score_of(c.ending, p, -total), -c.score);
    }
}

} // namespace
