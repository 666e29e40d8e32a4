// The material cache and its prefill list.
#include "material.h"

#include <array>
#include <sstream>

namespace {

// One side's counts packed as in a signature half.
constexpr uint64_t half(int p, int n, int b, int r, int q) {
    return static_cast<uint64_t>(p) | static_cast<uint64_t>(n) << 4 |
           static_cast<uint64_t>(b) << 8 | static_cast<uint64_t>(r) << 12 |
           static_cast<uint64_t>(q) << 16;
}

// The prefill list: both sides with the same pieces (queens 0-1, rooks 0-2, bishops 0-2,
// knights 0-2) and pawn counts 0-8 that differ by at most one. A signature whose slot is taken by
// an earlier one of this enumeration is left out. The result is ordered by slot, 0 last.
std::vector<uint64_t> make_tp() {
    std::array<bool, Material::slots> taken{};
    std::array<uint64_t, Material::slots> by_slot{};
    for (int q = 0; q <= 1; ++q)
        for (int r = 0; r <= 2; ++r)
            for (int b = 0; b <= 2; ++b)
                for (int n = 0; n <= 2; ++n)
                    for (int wp = 0; wp <= 8; ++wp)
                        for (int bp = wp - 1; bp <= wp + 1; ++bp) {
                            if (bp < 0 || bp > 8) continue;
                            uint64_t sig = half(wp, n, b, r, q) << 32 | half(bp, n, b, r, q);
                            unsigned s   = Material::slot(sig);
                            if (taken[s]) continue;
                            taken[s]   = true;
                            by_slot[s] = sig;
                        }
    std::vector<uint64_t> list;
    for (int s = 0; s < Material::slots; ++s)
        if (taken[s] && by_slot[s] != 0) list.push_back(by_slot[s]);
    list.push_back(0);
    return list;
}

} // namespace

std::vector<uint64_t> const& tp() {
    static const std::vector<uint64_t> list = make_tp();
    return list;
}

Material::Material() : m_table(slots, Entry{0, 0}) {
    for (uint64_t sig : tp()) {
        MaterialIndex mi;
        mi.set_index(sig);
        m_table[slot(sig)] = Entry{sig, mi.value()};
    }
}

std::string Material::dump() const {
    std::ostringstream out;
    for (Entry const& e : m_table) {
        if (e.signature == 0) continue;
        MaterialIndex mi;
        mi.set_index(e.signature);
        out << '{' << e.signature << ',' << e.value << "},\t\t// " << mi.str() << '\n';
    }
    return out.str();
}
