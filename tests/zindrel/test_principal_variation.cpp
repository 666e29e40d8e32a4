// Tests of PrincipalVariation, MultiPV and Rep3filter.
#include "principal_variation.h"
#include "rep3filter.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <vector>

namespace {

// A quiet knight move from square 'from' to square 'to'.
Move knight(int from, int to) {
    return Move(Square(from), Square(to), normal_move, white_knight, no_piece_t);
}

// A line of one move (told apart by its to square) with depth and score.
PrincipalVariation line(int to, int depth, int score, int length = 1) {
    PrincipalVariation pv;
    for (int i = 0; i < length; ++i) pv[i] = knight(i == 0 ? 1 : 6, to + i);
    pv.set_depth(depth);
    pv.set_score(score);
    return pv;
}

struct Added {
    int to, depth, score;
};

struct MultiPVCase {
    const char* what;
    int number;
    std::vector<Added> added;
    std::vector<Added> expected; // best first
};

const MultiPVCase multipv_cases[] = {
    // clang-format off
    // what                          number  added lines (to, depth, score)          expected, best first
    {"depth first, then score",      3, {{16, 5, 10}, {18, 5, 30}, {21, 6, 20}},     {{21, 6, 20}, {18, 5, 30}, {16, 5, 10}}},
    {"same first move replaces",     3, {{16, 5, 10}, {18, 5, 30}, {16, 6, 5}},      {{16, 6, 5}, {18, 5, 30}}},
    {"replacing an inner line",      3, {{16, 5, 10}, {18, 5, 30}, {21, 5, 20}, {18, 5, 0}},
                                                                                     {{21, 5, 20}, {16, 5, 10}, {18, 5, 0}}},
    {"worst dropped after the sort", 2, {{16, 5, 10}, {18, 5, 30}, {21, 5, 20}},     {{18, 5, 30}, {21, 5, 20}}},
    {"one line kept",                1, {{16, 1, 10}, {18, 2, -5}},                  {{18, 2, -5}}},
    {"equal lines keep their order", 3, {{16, 5, 10}, {18, 5, 10}, {21, 5, 10}},     {{16, 5, 10}, {18, 5, 10}, {21, 5, 10}}},
    {"empty line ignored",           3, {{16, 5, 10}, {0, 9, 99}},                   {{16, 5, 10}}},
    // clang-format on
};

TEST(MultiPV, OrderingAndReplacementTable) {
    for (auto const& c : multipv_cases) {
        SCOPED_TRACE(c.what);
        MultiPV mpv;
        mpv.set_number(c.number);
        int version = mpv.version();
        for (auto const& a : c.added) {
            PrincipalVariation pv = a.to == 0 ? PrincipalVariation() : line(a.to, a.depth, a.score);
            mpv.add(pv);
            // Only lines with moves change the list and its version.
            EXPECT_EQ(mpv.version(), a.to == 0 ? version : version + 1);
            version = mpv.version();
        }
        ASSERT_EQ(mpv.size(), static_cast<int>(c.expected.size()));
        for (int i = 0; i < mpv.size(); ++i) {
            EXPECT_EQ(mpv[i][0].to().id(), c.expected[static_cast<size_t>(i)].to) << i;
            EXPECT_EQ(mpv[i].depth(), c.expected[static_cast<size_t>(i)].depth) << i;
            EXPECT_EQ(mpv[i].score(), c.expected[static_cast<size_t>(i)].score) << i;
        }
    }
}

TEST(MultiPV, RandomizePicksWithinMargin) {
    auto make = [] {
        MultiPV mpv;
        mpv.set_number(3);
        mpv.add(line(16, 5, 40));
        mpv.add(line(18, 5, 50));
        mpv.add(line(21, 5, 50));
        return mpv;
    };
    // Sorted by score first: 50 (e3... first added of the equal ones), 50, 40.
    struct {
        int margin;
        unsigned r;
        int first_to;
    } cases[] = {{0, 0, 18}, {0, 1, 21}, {0, 2, 18}, {0, 7, 21}, {10, 2, 16}, {9, 2, 18}};
    for (auto const& c : cases) {
        MultiPV mpv = make();
        mpv.randomize(c.margin, c.r);
        EXPECT_EQ(mpv[0][0].to().id(), c.first_to) << c.margin << " " << c.r;
    }
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        MultiPV mpv = make();
        mpv.randomize(0);
        EXPECT_EQ(mpv[0].score(), 50);
        seen.insert(mpv[0][0].to().id());
    }
    EXPECT_EQ(seen.size(), 2u);
    MultiPV empty;
    empty.randomize(100); // nothing to pick, nothing happens
    EXPECT_EQ(empty.size(), 0);
}

TEST(MultiPV, CopiesAndVersions) {
    MultiPV a;
    a.set_number(4);
    a.add(line(16, 3, 1));
    MultiPV b(a);
    EXPECT_EQ(b.version(), a.version());
    EXPECT_EQ(b.number(), 4);
    MultiPV c;
    c.set_version(7);
    c = a;
    EXPECT_EQ(c.version(), 8);
    EXPECT_EQ(c.size(), 1);
    c.clear();
    EXPECT_EQ(c.size(), 0);
    EXPECT_EQ(c.version(), 8);
}

TEST(PrincipalVariation, LinesAndSlots) {
    PrincipalVariation pv;
    EXPECT_EQ(pv.size(), 0);
    EXPECT_THROW(pv[1], std::logic_error);
    pv[0] = Move(Square(12), Square(28), normal_move, white_pawn, no_piece_t);
    pv[1] = Move(Square(52), Square(36), normal_move, black_pawn, no_piece_t);
    EXPECT_EQ(pv.size(), 2);
    EXPECT_EQ(pv.str(), "e2e4 e7e5 ");
    PrincipalVariation const& view = pv;
    EXPECT_THROW(view[2], std::logic_error);
    EXPECT_EQ(view[1].to().id(), 36);

    PrincipalVariation longer = knight(6, 21) + pv;
    EXPECT_EQ(longer.size(), 3);
    EXPECT_EQ(longer.str(), "g1f3 e2e4 e7e5 ");
    EXPECT_EQ(longer.score(), 0);
    EXPECT_EQ((knight(6, 21) + PrincipalVariation()).size(), 1);

    // Equality looks at all slots by their low 24 bits, not at scores or the ordering class.
    PrincipalVariation same = pv;
    same.set_score(77);
    same[0].xcode(killer);
    EXPECT_TRUE(same == pv);
    same.clear();
    EXPECT_EQ(same.size(), 0);
    EXPECT_TRUE(same == pv); // the slots are still there
    same[0] = knight(1, 18);
    EXPECT_TRUE(same != pv);

    // Assignment counts in the target; the copy constructor copies the count.
    PrincipalVariation target;
    target = pv;
    target = pv;
    EXPECT_EQ(target.version(), 2);
    PrincipalVariation copy(target);
    EXPECT_EQ(copy.version(), 2);

    // A full line takes no more slots.
    PrincipalVariation full;
    for (int i = 0; i < PrincipalVariation::max_moves; ++i) full[i] = knight(1, 18);
    EXPECT_THROW(full[PrincipalVariation::max_moves], std::logic_error);
    EXPECT_EQ((knight(6, 21) + full).size(), PrincipalVariation::max_moves);

    EXPECT_TRUE(line(16, 5, 0) > line(16, 4, 90));
    EXPECT_TRUE(line(16, 5, 10) > line(16, 5, 9));
    EXPECT_FALSE(line(16, 5, 10) > line(16, 5, 10));
}

TEST(Rep3filter, RepetitionsAndBarriers) {
    Move quiet   = knight(6, 21);
    Move pawn    = Move(Square(12), Square(28), normal_move, white_pawn, no_piece_t);
    Move capture = Move(Square(6), Square(21), normal_move, white_knight, black_pawn);

    Rep3filter f;
    f.init(1);
    f.add(quiet, 2);
    EXPECT_FALSE(f.repetition());
    f.add(quiet, 1);
    EXPECT_TRUE(f.repetition());
    EXPECT_EQ(f.result(), "*");
    f.add(quiet, 2);
    f.add(quiet, 1);
    EXPECT_EQ(f.result(), "1/2-1/2 {Draw by threefold repetition}");

    // A pawn move or capture bars the look back; remove() takes the barrier too.
    Rep3filter g;
    g.init(1);
    g.add(pawn, 2);
    g.add(capture, 1);
    EXPECT_FALSE(g.repetition());
    g.remove();
    Rep3filter h;
    h.init(1);
    h.add(pawn, 2);
    EXPECT_TRUE(g == h);
    g.remove();
    g.remove();
    g.remove(); // on an empty recorder: nothing
    EXPECT_TRUE(g != h);
}

} // namespace
