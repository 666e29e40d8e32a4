// Helpers shared by the tolvane unit tests.
#include "tolvane_test_support.h"

#include <gtest/gtest.h>

#include "engine_state.h"
#include "hash_keys.h"
#include "movegen.h"

void prepare_engine(bool fischer_random) {
    static bool keys_drawn = false;
    if (!keys_drawn) {
        init_zobrist();
        keys_drawn = true;
    }
    protocol_mode = PROTOCOL_UCI;
    set_variant_name(fischer_random ? "fischerandom" : "normal");
}

void must_load(const std::string& fen) {
    ASSERT_EQ(load_fen(fen.c_str()), 1) << fen;
}

std::string current_fen() {
    char text[FEN_TEXT_SIZE];
    write_fen(text);
    return text;
}

move_record find_move(const std::string& text) {
    move_record list[MAX_MOVES];
    int count = generate_moves(list);
    int from  = (text[0] - 'a') + 8 * ('8' - text[1]);
    int to    = (text[2] - 'a') + 8 * ('8' - text[3]);
    char promo = text.size() > 4 ? text[4] : 0;
    for (int i = 0; i < count; ++i) {
        const move_record& m = list[i];
        if (m.from != from || m.to != to) continue;
        int want = promo == 'q' ? MOVE_PROMOTE_QUEEN
                   : promo == 'r' ? MOVE_PROMOTE_ROOK
                   : promo == 'b' ? MOVE_PROMOTE_BISHOP
                   : promo == 'n' ? MOVE_PROMOTE_KNIGHT
                                  : 0;
        bool is_promo = m.type >= MOVE_PROMOTE_QUEEN;
        if (want ? m.type == want : !is_promo) return m;
    }
    return {0, 0, 0, 0};
}
