// xboard front end (not built yet: returns to the program entry at once).
#include "frontends.h"

void xboard_loop() {}
