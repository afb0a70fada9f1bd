/*
 * Joins a card's suit and rank texts, neither of them null, into one bracketed text.
 */
#include <game_kit/card.h>

namespace games::kit {

std::string card_text(char const* suit, char const* rank) {
    return std::string("[") + suit + ", " + rank + "]";
}

}  // namespace games::kit
