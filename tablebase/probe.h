// Probes: argument checks, normalisation, value decoding, en-passant merge, colour swap.
#ifndef GTB_PROBE_H
#define GTB_PROBE_H

#include <cstdint>

// gtb_dtm_code of a stored byte for the side to move (0 White, 1 Black): info in the low
// three bits, plies above.
uint16_t gtb_unpack_dtm(int side, unsigned stored);

// The probe lock, created by start and destroyed by stop.
int gtb_lock_init();
void gtb_lock_destroy();

#endif
