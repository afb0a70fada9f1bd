#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include <game_kit/trace.h>

// A board's deck, dealt from its back, and the cards its seats show: the same in every
// game that deals cards.
namespace games::kit {

// The card on top of the deck; the null card, with an entry at `where`, from an empty one.
template <typename Card>
Card top_card(std::vector<Card> const& deck, trace_point const& where) {
    if (deck.empty()) {
        trace_entry(where);
        return Card();
    }
    return deck.back();
}

// Takes the top card away; an empty deck records an entry at `where` and stays empty.
template <typename Card>
void pop_card(std::vector<Card>& deck, trace_point const& where) {
    if (deck.empty()) {
        trace_entry(where);
        return;
    }
    deck.pop_back();
}

// The deck becomes a copy of `cards`; none records an entry at `where` and changes nothing.
template <typename Card>
void set_deck(std::vector<Card>& deck, std::vector<Card> const* cards, trace_point const& where) {
    if (cards == nullptr) {
        trace_entry(where);
        return;
    }
    deck = *cards;
}

// A seat's hand takes the cards it shows, place for place: a null card shown leaves the
// place as it was. Every card shown is noted once among the cards outside the deck.
template <typename Card>
void show_cards(std::vector<Card>& hand, std::vector<Card> const& shown,
                std::vector<Card>& outside_of_deck) {
    hand.resize(shown.size());
    for (std::size_t place = 0; place < shown.size(); ++place) {
        Card const& card = shown[place];
        if (card.is_null()) {
            continue;
        }
        if (std::find(outside_of_deck.begin(), outside_of_deck.end(), card) ==
            outside_of_deck.end()) {
            outside_of_deck.push_back(card);
        }
        hand[place] = card;
    }
}

}  // namespace games::kit
