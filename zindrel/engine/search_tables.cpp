// Killer, HistoryTable and CounterMove: the learning tables behind the search's move ordering.
#include "search_tables.h"

#include <limits>

void Killer::set_killer(int ply, Move const& m) {
    Pair& p = m_moves[index(ply)];
    // A move equal to A changes nothing; a move equal to B swaps the two slots.
    if (m == p.a) return;
    p.b = p.a;
    p.a = m;
}

void Killer::clear() {
    for (auto& p : m_moves) p = Pair{};
}

// Room above the counter: top - counter, as an unsigned value (at most 2^64 - 1).
void add_saturated(int64_t& counter, uint64_t bonus) {
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    uint64_t room         = static_cast<uint64_t>(top) - static_cast<uint64_t>(counter);
    // For a negative counter the unsigned room wraps above 2^63, so counter -1 gives room 2^63; a
    // bonus over the room pins the counter at the maximum, as max-3 plus 5 does.
    if (bonus > room)
        counter = top;
    else
        counter = static_cast<int64_t>(static_cast<uint64_t>(counter) + bonus);
}

void subtract_saturated(int64_t& counter, uint64_t bonus) {
    constexpr int64_t bottom = std::numeric_limits<int64_t>::min();
    // Room below the counter: counter - bottom, as an unsigned value.
    uint64_t room = static_cast<uint64_t>(counter) - static_cast<uint64_t>(bottom);
    // Likewise a bonus past the room pins the counter at the minimum, so min+2 minus 4 gives min.
    if (bonus > room)
        counter = bottom;
    else
        counter = static_cast<int64_t>(static_cast<uint64_t>(counter) - bonus);
}

void HistoryTable::clear() {
    for (auto& row : m_counts)
        for (auto& c : row) c = 0;
}

void HistoryTable::divide_by_8() {
    for (auto& row : m_counts)
        for (auto& c : row) c >>= 3;
}

void CounterMove::clear() {
    for (auto& c : m_counts) c = 0;
}

void CounterMove::divide_by_8() {
    for (auto& c : m_counts) c >>= 3;
}

void SearchTables::quiet_cutoff(MoveList const& list, int index, Move const& skip, Move const& p1,
                                Move const& p2, int ply, int d) {
    Move const& m = list[index];
    bool with_p1  = p1.code() != nullmove;
    // p2 is used only when p1 is present too.
    bool with_p2  = with_p1 && p2.code() != nullmove;
    if (with_p1) {
        counter.increment(p1, m, d);
        // Every move ahead of the cut move, except skip, loses the bonus that the cut move gains
        // after p1; at depth 5 that is 32 each way.
        for (int i = 0; i < index; ++i)
            if (list[i] != skip) counter.decrement(p1, list[i], d);
    }
    if (with_p2) {
        counter.increment(p2, m, d);
        for (int i = 0; i < index; ++i)
            if (list[i] != skip) counter.decrement(p2, list[i], d);
    }
    history.increment(m, static_cast<unsigned>(d));
    for (int i = 0; i < index; ++i)
        if (list[i] != skip) history.decrement(list[i], static_cast<unsigned>(d));
    killer.set_killer(ply, m);
}

void SearchTables::new_search() {
    // Dividing by 8 keeps the old order while newer bonuses weigh more.
    history.divide_by_8();
    counter.divide_by_8();
    killer.clear();
}

void SearchTables::clear() {
    history.clear();
    counter.clear();
    killer.clear();
}
