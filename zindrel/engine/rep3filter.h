// Rep3filter: a small recorder of position keys that tells repetitions and the threefold draw.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "move.h"

// Keys in play order; a 0 entry is a barrier (an irreversible move came before the next key).
class Rep3filter {
  public:
    Rep3filter() = default;

    void init(unsigned long long key);
    // Records the key after a move; pawn moves and captures put a barrier first.
    void add(Move const& m, unsigned long long key);
    // Drops the last key and the barrier before it.
    void remove();
    // The last key also occurs after the nearest barrier before it.
    bool repetition() const;
    // "1/2-1/2 {Draw by threefold repetition}" or "*".
    std::string result() const;

    bool operator==(Rep3filter const& o) const { return m_keys == o.m_keys; }
    bool operator!=(Rep3filter const& o) const { return m_keys != o.m_keys; }

  private:
    std::vector<uint64_t> m_keys;
};
