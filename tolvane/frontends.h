// The three front ends; each returns to the program entry when its session ends.
#pragma once

void uci_loop();
void xboard_loop();
void console_loop();
