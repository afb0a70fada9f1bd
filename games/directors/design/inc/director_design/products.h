#pragma once

// The product ids of the four games: a table's get_product_id and the id of the
// product that owns its container. Each director acts on its own product's objects;
// the poker director also leaves seka tables' state changes to the seka director.
namespace director_design {

inline constexpr unsigned open_face_product = 1;
inline constexpr unsigned backgammon_product = 2;
inline constexpr unsigned poker_product = 3;
inline constexpr unsigned seka_product = 4;

}  // namespace director_design
