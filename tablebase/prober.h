// Prober start, restart and stop: directory list, report text, availability, pool sizing.
#ifndef GTB_PROBER_H
#define GTB_PROBER_H

#include "gtb.h"

enum { GTB_REPORT_SIZE = 4096, GTB_LINE_SIZE = 256 };

// Sets gtb_open_slots from the process's open-file limit (-1 for unlimited).
void gtb_size_pool(int open_file_limit);
// The soft open-file limit as a signed 32-bit value; 16 when it cannot be read.
int gtb_open_file_limit();

#endif
