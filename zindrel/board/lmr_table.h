// LmrTable: late-move reductions by remaining depth and move index.
#pragma once

#include <cstdint>

class LmrTable {
  public:
    static constexpr int depths  = 102;
    static constexpr int indices = 256;

    LmrTable();
    // Entry [depth][index]; depth and index are held to the table's rows and columns.
    unsigned char value(int const& depth, unsigned int const& index) const {
        return m_table[clamp_depth(depth)][index < indices ? index : indices - 1];
    }
    // The entry minus one (every entry is at least 1).
    unsigned char pv_value(int const& depth, unsigned int const& index) const {
        return static_cast<unsigned char>(value(depth, index) - 1);
    }

  private:
    static int clamp_depth(int d) { return d < 0 ? 0 : d >= depths ? depths - 1 : d; }
    uint8_t m_table[depths][indices];
};
