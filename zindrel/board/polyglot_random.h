// The Polyglot Random64 key numbers.
#pragma once

#include <array>
#include <cstdint>

extern const std::array<uint64_t, 781> rndh;
