// UCI front end: identification, options, deferred set-up, position, go and bestmove.
#ifndef TOLVANE_UCI_H
#define TOLVANE_UCI_H

// Flags acted on by the deferred set-up; see uci.cpp for their meaning.
extern int uci_pending[6];

// Runs the UCI command loop until the end of input or a line without a word.
void uci_loop();
// "go": the rest of the current line holds its words.
void uci_go();
// Sets the limits of a "go" with the given words (without "go"), as uci_go does before it
// searches; returns 1 for "infinite".
int uci_go_limits(const char* words);
// "position": the rest of the current line holds its words.
void uci_position();
// "setoption": text is the rest of the line after the word.
void uci_setoption(const char* text);
// 1 when text is exactly "true" or "TRUE".
int is_true_text(const char* text);

#endif
