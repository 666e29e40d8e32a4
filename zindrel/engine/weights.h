// Weight: the names and the middle-game and endgame weights of the 47 evaluation features.
#pragma once

#include <string>
#include <vector>

// Index of each feature in the feature vector and the weight table.
enum feature_t : int {
    f_material = 0,
    f_mobility,
    f_knight_mobility,
    f_bishop_mobility,
    f_rook_mobility,
    f_queen_mobility,
    f_development,
    f_space,
    f_pst_pawn,
    f_pst_knight,
    f_pst_bishop,
    f_pst_rook,
    f_pst_queen,
    f_pst_king,
    f_pawn_shield,
    f_king_attack,
    f_castling_rights,
    f_pawn_storm,
    f_open_files_on_king,
    f_safe_queencheck,
    f_knight_king_contact,
    f_bishop_king_contact,
    f_rook_king_contact,
    f_queen_king_contact,
    f_knight_battlefield_contact,
    f_bishop_battlefield_contact,
    f_rook_battlefield_contact,
    f_queen_battlefield_contact,
    f_knight_battlefield_attack,
    f_bishop_battlefield_attack,
    f_rook_battlefield_attack,
    f_queen_battlefield_attack,
    f_king_activity,
    f_locked_up_rook,
    f_undefended_pieces,
    f_own_hanging_material,
    f_rookpawn,
    f_doubled_pawns,
    f_weak_pawns,
    f_isolated_pawns,
    f_blocked_pawns,
    f_passed_pawns,
    f_pawn_islands,
    f_pinned_pieces,
    f_bad_bishop,
    f_opposite_colored_bishops,
    f_stm,
    feature_count
};

// Built once from the fixed table; nothing changes the weights afterwards.
class Weight {
  public:
    Weight();

    std::string const& name(int i) const { return m_names[i]; }
    std::vector<std::string> const& names() const { return m_names; }
    std::vector<float> const& mg() const { return m_mg; }
    std::vector<float> const& eg() const { return m_eg; }
    std::vector<float>* mg_vector() { return &m_mg; }
    std::vector<float>* eg_vector() { return &m_eg; }

  private:
    std::vector<std::string> m_names;
    std::vector<float> m_mg;
    std::vector<float> m_eg;
};
