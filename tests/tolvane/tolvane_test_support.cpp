// Helpers shared by the tolvane unit tests.
#include "tolvane_test_support.h"

#include <gtest/gtest.h>

#include "engine_state.h"
#include "hash_keys.h"

// The keys are drawn only on the first call in the process. Every call resets the protocol to UCI
// and sets the variant.
void prepare_engine(bool fischer_random) {
    static bool keys_drawn = false;
    if (!keys_drawn) {
        init_zobrist();
        keys_drawn = true;
    }
    protocol_mode = PROTOCOL_UCI;
    set_variant_name(fischer_random ? "fischerandom" : "normal");
}

// A failing ASSERT_EQ in a helper only leaves the helper, so the calling test goes on after a
// refused FEN.
void must_load(const std::string& fen) {
    ASSERT_EQ(load_fen(fen.c_str()), 1) << fen;
}

std::string current_fen() {
    char text[FEN_TEXT_SIZE];
    write_fen(text);
    return text;
}

// a8 is 0 and h1 is 63, so e4 gives 4 + 8 * 4 = 36. The text is not validated.
int square_of(const char* text) {
    return (text[0] - 'a') + 8 * ('8' - text[1]);
}

move_record find_in(const move_record* list, int count, const std::string& text) {
    int from   = square_of(text.c_str());
    int to     = square_of(text.c_str() + 2);
    char promo = text.size() > 4 ? text[4] : 0;
    int want   = promo == 'q'   ? MOVE_PROMOTE_QUEEN
                 : promo == 'r' ? MOVE_PROMOTE_ROOK
                 : promo == 'b' ? MOVE_PROMOTE_BISHOP
                 : promo == 'n' ? MOVE_PROMOTE_KNIGHT
                                : 0;
    for (int i = 0; i < count; ++i) {
        const move_record& m = list[i];
        // Without a promotion letter, only moves whose type is below MOVE_PROMOTE_QUEEN match, so
        // a bare "b7b8" never picks a promotion.
        if (m.from == from && m.to == to && (want ? m.type == want : m.type < MOVE_PROMOTE_QUEEN))
            return m;
    }
    // no_move is returned when no entry of the list matches.
    return no_move;
}
