/*
 * Fills a vector with cards suit by suit, then cuts, draws from and filters the board's own deck.
 * Cards exchanged in discard_cards gather in m_bita_cards until initialize_deck_by_bita_cards puts
 * them into a deck and empties that pile. Dealing only makes room in a seat's hand and leaves the
 * deck alone. Unexpected input is traced, and then either refused or worked with as far as it
 * goes.
 */
#include <holdem_ledger/board.h>

#include <algorithm>

#include <game_kit/deck.h>
#include <game_kit/seats.h>
#include <game_kit/trace.h>
#include <holdem_ledger/table_options.h>

#include "source_traces.h"

// The deck as the board models it: the cards still unseen, the top being the last. The
// server deals every real card and the client never shuffles.
namespace poker::holdem_ledger {

namespace {

using games::kit::trace_entry;
using games::kit::trace_scope;

// Four suits of thirteen ranks, two to ace; the short deck below has nine ranks, six to ace, so 4
// x 9 = 36.
constexpr unsigned int full_deck_size = 52;
constexpr unsigned int short_deck_size = 36;

}  // namespace

// Old contents are dropped first, so a reused vector ends up with one deck and not two. The suits
// follow in the listed order with ranks rising, which leaves the ace of hearts on top.
void board::initialize_deck(std::vector<card>* cards, unsigned int size) {
    auto scope = trace_scope(__LINE__, board_source, "initialize_deck");
    if (cards == nullptr) {
        trace_entry(__LINE__, board_source, "initialize_deck");
        return;
    }
    cards->clear();
    for (card::suit_type suit : {card::spade, card::club, card::diamond, card::heart}) {
        initialize_deck_suit(cards, suit, size);
    }
}

// Appends to what is there and doesn't clear, since initialize_deck calls it once for each suit.
void board::initialize_deck_suit(std::vector<card>* cards, card::suit_type suit,
                                 unsigned int size) {
    auto scope = trace_scope(__LINE__, board_source, "initialize_deck_suit");
    if (cards == nullptr) {
        trace_entry(__LINE__, board_source, "initialize_deck_suit");
        return;
    }
    // Only 52 selects the full deck; every other size, zero included, starts at six.
    int const lowest = size == full_deck_size ? card::two : card::six;
    // The counter is a plain int so that it can step past the ace and end the loop.
    for (int rank = lowest; rank <= card::ace; ++rank) {
        cards->emplace_back(suit, static_cast<card::rank_type>(rank));
    }
}

// Leaves the card in place: a draw is this call followed by pop_card, as in discard_cards.
card board::top_card() const {
    auto scope = trace_scope(__LINE__, board_source, "top_card");
    return games::kit::top_card(m_deck, {__LINE__, board_source, "top_card"});
}

void board::pop_card() {
    auto scope = trace_scope(__LINE__, board_source, "pop_card");
    games::kit::pop_card(m_deck, {__LINE__, board_source, "pop_card"});
}

void board::set_deck(std::vector<card> const* cards) {
    auto scope = trace_scope(__LINE__, board_source, "set_deck");
    games::kit::set_deck(m_deck, cards, {__LINE__, board_source, "set_deck"});
}

// Grows the seat's current hand by count default cards; their values have to be set elsewhere. A
// seat holding 2 and dealt 3 ends with 5.
void board::deal(std::uint32_t seat_number, std::uint32_t count) {
    auto scope = trace_scope(__LINE__, board_source, "deal");
    seat* const dealt = games::kit::numbered_quietly(m_seats, seat_number);
    if (dealt == nullptr) {
        trace_entry(__LINE__, board_source, "deal");
        return;
    }
    auto const& list = dealt->cards.get_list();
    // Read from the list directly, because current_hand would add an empty hand even when the deal
    // is then refused.
    std::size_t const held = list.empty() ? 0 : list.back().size();
    // The first test keeps the unsigned subtraction from wrapping, and comparing with the room
    // left avoids a sum that could overflow.
    if (held > max_hand_size || count > max_hand_size - held) {
        trace_entry(__LINE__, board_source, "deal");
        return;
    }
    hand& current = current_hand(*dealt);
    current.resize(held + count);
}

void board::cut_deck(std::uint32_t count) {
    auto scope = trace_scope(__LINE__, board_source, "cut_deck");
    // Signed, so that a deck of three gives a limit of -1 instead of a huge number. The limits
    // asked for are four cards on both sides of the cut; other counts are traced but still carried
    // out.
    std::int64_t const size = static_cast<std::int64_t>(m_deck.size());
    if (count < 4 || std::int64_t{count} > size - 4) {
        trace_entry(__LINE__, board_source, "cut_deck");
    }
    // An empty deck must leave here, before its size becomes the divisor below.
    if (count == 0 || m_deck.empty()) {
        return;
    }
    // Moving the top card to the front m times gives the same deck: a huge count costs
    // no more than the deck's size.
    std::size_t const moved = count % m_deck.size();
    // With A B C D E and two cards moved, the deck becomes D E A B C, so C is the new top.
    std::rotate(m_deck.begin(), m_deck.end() - static_cast<std::ptrdiff_t>(moved), m_deck.end());
}

// Returns one drawn card for each discarded one, in drawing order. A deck that is too short is
// traced, yet the result still has the full length.
std::vector<card> board::discard_cards(std::vector<card> const& discarded) {
    auto scope = trace_scope(__LINE__, board_source, "discard_cards");
    if (m_deck.size() < discarded.size()) {
        trace_entry(__LINE__, board_source, "discard_cards");
    }
    std::vector<card> drawn;
    drawn.reserve(discarded.size());
    for (std::size_t i = 0; i < discarded.size(); ++i) {
        drawn.push_back(top_card());
        pop_card();
    }
    // Stored apart from the deck, so a discarded card can't be drawn again until the deck is
    // rebuilt.
    m_bita_cards.insert(m_bita_cards.end(), discarded.begin(), discarded.end());
    return drawn;
}

// Another vector receives the remaining deck with the bita cards on top: deck A B and bita card C
// give A B C, while m_deck stays as it was. When the deck itself is passed, its old cards are
// dropped and only C is left.
void board::initialize_deck_by_bita_cards(std::vector<card>* cards) {
    auto scope = trace_scope(__LINE__, board_source, "initialize_deck_by_bita_cards");
    if (cards == nullptr) {
        trace_entry(__LINE__, board_source, "initialize_deck_by_bita_cards");
        return;
    }
    // Copies first: the given vector may be the deck or the bita cards themselves.
    std::vector<card> rebuilt = cards == &m_deck ? std::vector<card>() : m_deck;
    if (cards != &m_bita_cards) {
        rebuilt.insert(rebuilt.end(), m_bita_cards.begin(), m_bita_cards.end());
    }
    *cards = std::move(rebuilt);
    // Without this the next rebuild would add the same cards a second time.
    m_bita_cards.clear();
}

void board::add_burn_card(card const burnt) {
    auto scope = trace_scope(__LINE__, board_source, "add_burn_card");
    m_burn_deck.push_back(burnt);
}

// Each entry removes at most one matching card and the rest keep their order. A card that isn't
// found is traced and the others are still handled.
void board::remove_cards_from_deck(std::vector<card> const& removed) {
    auto scope = trace_scope(__LINE__, board_source, "remove_cards_from_deck");
    for (card const& taken : removed) {
        auto const found = std::find(m_deck.begin(), m_deck.end(), taken);
        if (found == m_deck.end()) {
            trace_entry(__LINE__, board_source, "remove_cards_from_deck");
            continue;
        }
        m_deck.erase(found);
    }
}

void board::remove_outside_of_deck_cards() {
    auto scope = trace_scope(__LINE__, board_source, "remove_outside_of_deck_cards");
    // Meant to run on a complete deck, before any draw; another size is traced but doesn't stop
    // the removal.
    if (m_deck.size() != short_deck_size && m_deck.size() != full_deck_size) {
        trace_entry(__LINE__, board_source, "remove_outside_of_deck_cards");
    }
    table_options const* const options = poker_options(__LINE__, "remove_outside_of_deck_cards");
    auto const* const type = options != nullptr ? options->get_game_type() : nullptr;
    if (type == nullptr) {
        trace_entry(__LINE__, board_source, "remove_outside_of_deck_cards");
    }
    std::vector<card> known;
    // In this game the cards to remove come from the seats' current hands and the bita pile. Other
    // games, and a missing game type, use the m_outside_of_deck list.
    if (type != nullptr && type->type() == badugi_game_type) {
        for (seat& held : m_seats) {
            hand const& current = current_hand(held);
            known.insert(known.end(), current.begin(), current.end());
        }
        known.insert(known.end(), m_bita_cards.begin(), m_bita_cards.end());
    } else {
        known = m_outside_of_deck;
    }
    remove_cards_from_deck(known);
}

}  // namespace poker::holdem_ledger
