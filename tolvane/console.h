// Console front end for a person at a terminal: perft, the test suite, the benchmark, help.
#pragma once

// "perft n": node counts of the start position for depths 0..n.
void run_perft(int depth);
// "test": 25 positions searched 20 seconds each.
void run_test_suite();
// "bench": the mate-in-7 position searched twice; time, nodes and nodes per second.
void run_benchmark();
// Acts on one input line; returns 0 for "quit".
int console_command(char* line);
