// Material: direct-mapped cache from a material signature to its material balance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "material_index.h"

class Material {
  public:
    static constexpr int slots = 8192;

    // Slot of a signature: the top 13 bits of signature x 0x0188465003482008 (mod 2^64).
    static constexpr unsigned slot(uint64_t signature) {
        return static_cast<unsigned>((signature * 0x0188465003482008ULL) >> 51);
    }

    // Empties every slot, then enters every signature of tp with its value.
    Material();

    // The balance of a signature; a miss computes it and replaces the slot's entry.
    int get_eval(MaterialIndex const& mi) {
        Entry& e = m_table[slot(mi.index())];
        if (e.signature != mi.index()) {
            e.signature = mi.index();
            e.value     = mi.value();
        }
        return e.value;
    }

    // One line "{signature,value},\t\t// KQkr" per filled slot, in slot order.
    std::string dump() const;

  private:
    // An empty slot has signature 0 and value 0.
    struct Entry {
        uint64_t signature;
        int value;
    };
    std::vector<Entry> m_table;
};

// Signatures entered into the cache at construction, each in its own slot, in ascending slot
// order with the bare kings (0) last. Built on first use.
std::vector<uint64_t> const& tp();
