// LmrTable: reductions ln(depth) * ln(index / 2), at least 1.
#include "lmr_table.h"

#include <cmath>

LmrTable::LmrTable() {
    for (int i = 0; i < indices; ++i) m_table[0][i] = 1;
    for (int d = 1; d < depths; ++d) {
        m_table[d][0] = 1;
        for (int i = 1; i < indices; ++i) {
            // At d=1 the log is 0, so the row is all ones; e.g. d=10, i=8 gives 2.303*1.386≈3.19,
            // stored as 3.
            double v      = std::log(static_cast<double>(d)) * std::log(i * 0.5);
            m_table[d][i] = v > 1.0 ? static_cast<uint8_t>(v) : 1;
        }
    }
}
