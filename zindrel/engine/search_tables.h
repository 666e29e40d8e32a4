// Killer, HistoryTable and CounterMove: the learning tables behind the search's move ordering.
#pragma once

#include <cstdint>
#include <vector>

#include "large_pages.h"
#include "move.h"

// Two killer moves per ply: A the newest, B the one before it.
class Killer {
  public:
    static constexpr int plies = 102;

    Killer() : m_moves(plies) {}

    // A new killer pushes A down to B; the move that is already A changes nothing.
    void set_killer(int ply, Move const& m);
    Move get_killerA(int ply) const { return m_moves[index(ply)].a; }
    Move get_killerB(int ply) const { return m_moves[index(ply)].b; }
    void clear();

  private:
    struct Pair {
        Move a, b;
    };
    // Negative plies read ply 0; plies past the table read its last row.
    static size_t index(int ply) {
        return static_cast<size_t>(ply < 0 ? 0 : (ply >= plies ? plies - 1 : ply));
    }
    std::vector<Pair> m_moves;
};

// The bonus of a node of depth d: 2^(d mod 64).
inline uint64_t depth_bonus(unsigned d) {
    return uint64_t(1) << (d & 63);
}

// Adds or subtracts a bonus, holding the counter at the ends of the signed 64-bit range.
void add_saturated(int64_t& counter, uint64_t bonus);
void subtract_saturated(int64_t& counter, uint64_t bonus);

// History counters [moving piece code][to square].
class HistoryTable {
  public:
    HistoryTable() { clear(); }

    void increment(Move const& m, unsigned int const& d) {
        add_saturated(value(m), depth_bonus(d));
    }
    void decrement(Move const& m, unsigned int const& d) {
        subtract_saturated(value(m), depth_bonus(d));
    }
    int64_t& value(Move const& m) { return m_counts[m.piece_id()][m.to().id() & 63]; }
    int64_t value(Move const& m) const { return m_counts[m.piece_id()][m.to().id() & 63]; }
    void clear();
    // Every counter shifted right arithmetically by 3.
    void divide_by_8();

  private:
    int64_t m_counts[15][64];
};

// Counters of a move after an earlier one:
// [earlier's piece code][earlier's to square][move's piece code][move's to square],
// one contiguous heap block of 15 x 64 x 15 x 64 signed 64-bit values.
class CounterMove {
  public:
    CounterMove() : m_counts(size, 0) {}

    void increment(Move const& earlier, Move const& m, int d) {
        add_saturated(value(earlier, m), depth_bonus(static_cast<unsigned>(d)));
    }
    void decrement(Move const& earlier, Move const& m, int d) {
        subtract_saturated(value(earlier, m), depth_bonus(static_cast<unsigned>(d)));
    }
    int64_t& value(Move const& earlier, Move const& m) {
        return value(earlier.piece_id(), earlier.to().id(), m);
    }
    int64_t value(Move const& earlier, Move const& m) const {
        return m_counts[index(earlier.piece_id(), earlier.to().id(), m)];
    }
    int64_t& value(int const& piece, int const& square, Move const& m) {
        return m_counts[index(piece, square, m)];
    }
    int64_t value(int const& piece, int const& square, Move const& m) const {
        return m_counts[index(piece, square, m)];
    }
    // The counters of every move after an earlier one, indexed by cell(move).
    int64_t const* row(Move const& earlier) const {
        return &m_counts[index(earlier.piece_id(), earlier.to().id(), Move())];
    }
    static size_t cell(Move const& m) {
        return static_cast<size_t>(m.piece_id()) * 64 + static_cast<size_t>(m.to().id() & 63);
    }
    void clear();
    void divide_by_8();

  private:
    static constexpr size_t size = size_t(15) * 64 * 15 * 64;
    static size_t index(int piece, int square, Move const& m) {
        return ((static_cast<size_t>(piece) * 64 + static_cast<size_t>(square & 63)) * 15 +
                static_cast<size_t>(m.piece_id())) *
                   64 +
               static_cast<size_t>(m.to().id() & 63);
    }
    // On large pages: every node reads counters all over the 7 MB.
    std::vector<int64_t, LargePageAllocator<int64_t>> m_counts;
};

// The three tables together, with the update after a quiet cut-off.
struct SearchTables {
    Killer killer;
    HistoryTable history;
    CounterMove counter;

    // The quiet move list[index] cut off at depth d and ply; the moves ahead of it are the
    // earlier ones of the list except skip (the hash move). p1 is the last move made and p2 the
    // one before it (the null move when absent).
    void quiet_cutoff(MoveList const& list, int index, Move const& skip, Move const& p1,
                      Move const& p2, int ply, int d);
    // The decay at the start of a search: counters / 8, killers cleared.
    void new_search();
    void clear();
};
