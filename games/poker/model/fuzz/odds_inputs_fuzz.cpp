// Odds over arbitrary hands and boards: the input gives the number of hands, each
// hand's cards, the board and a second board as raw suits and ranks, as the server's
// cards could come. A refused calculation is fine, and one with a card that may not
// take part (hidden, outside the deck or given twice, as the target itself reads the
// cards) must be refused; when one is accepted on the turn or the river (few boards
// left), it must end with one finite percentage per hand, adding up to 100, or all 0.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <fuzz_support/reading.h>
#include <globals/vt_registrator.h>
#include <holdem_ledger/card.h>
#include <holdem_ledger/odds_calculator.h>

namespace ledger = poker::holdem_ledger;
using ledger::card;

namespace {

class card_reader {
public:
    card_reader(std::uint8_t const* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte() { return m_next < m_size ? m_data[m_next++] : 0; }

    card next_card() {
        std::uint8_t const code = byte();
        card made;
        made.rank = static_cast<card::rank_type>(code % 15 - 1);
        made.suit = static_cast<card::suit_type>(code / 15 % 5);
        made.is_closed = code >= 225;
        return made;
    }

    std::vector<card> cards(std::size_t count) {
        std::vector<card> made;
        for (std::size_t index = 0; index < count; ++index) {
            made.push_back(next_card());
        }
        return made;
    }

private:
    std::uint8_t const* m_data;
    std::size_t m_size;
    std::size_t m_next = 0;
};

// Runs the event loop until the results are ready or a generous deadline passes:
// a calculation on the turn or river has at most a few hundred boards to count.
bool wait_for_results(ledger::odds_calculator const& calculator) {
    QDeadlineTimer const expiry(10000);
    while (!calculator.is_results_ready() && !expiry.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return calculator.is_results_ready();
}

// The target's own reading of which cards may take part, written apart from the
// calculator's: each card of the deck in play, once; a second-board card equal to the
// board's card at its position is that same card.
class deck_check {
public:
    explicit deck_check(bool is_short_deck)
        : m_lowest(is_short_deck ? card::six : card::two) {}

    void add(std::vector<card> const& cards) {
        for (card const& added : cards) {
            add(added);
        }
    }
    void add_second_board(std::vector<card> const& second, std::vector<card> const& board) {
        for (std::size_t index = 0; index < second.size(); ++index) {
            if (index >= board.size() || second[index] != board[index]) {
                add(second[index]);
            }
        }
    }
    bool has_unusable_card() const { return m_has_unusable_card; }

private:
    void add(card const& added) {
        bool const is_of_deck =
            added.rank >= m_lowest && added.rank <= card::ace && added.suit <= card::heart;
        bool const is_new = m_seen.insert({added.rank, added.suit}).second;
        m_has_unusable_card = m_has_unusable_card || !is_of_deck || !is_new;
    }

    card::rank_type m_lowest;
    std::set<std::pair<int, unsigned>> m_seen;
    bool m_has_unusable_card = false;
};

void check_results(std::vector<double> const& results, std::size_t hands) {
    if (results.size() != hands) {
        fuzz_support::fail("not one result per hand");
    }
    double sum = 0.0;
    for (double const percent : results) {
        if (!std::isfinite(percent) || percent < 0.0 || percent > 100.0) {
            fuzz_support::fail("a result is no percentage", std::to_string(percent));
        }
        sum += percent;
    }
    if (sum != 0.0 && std::fabs(sum - 100.0) > 0.05) {
        fuzz_support::fail("the results do not add up to 100", std::to_string(sum));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    static int argc = 1;
    static char name[] = "odds_inputs_fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication const application(argc, argv);

    card_reader input(data, size);
    std::uint8_t const shape = input.byte();
    bool const is_short_deck = shape % 2 == 1;
    std::size_t const hand_count = shape / 2 % 13;
    std::size_t const hand_size = input.byte() % 7;
    std::vector<std::vector<card>> hands;
    for (std::size_t hand = 0; hand < hand_count; ++hand) {
        hands.push_back(input.cards(hand == 0 ? hand_size : input.byte() % 7));
    }
    std::vector<card> const board = input.cards(input.byte() % 8);
    bool const is_two_boards = shape >= 128;
    std::vector<card> const second_board = input.cards(is_two_boards ? input.byte() % 8 : 0);

    ledger::odds_calculator calculator;
    if (is_two_boards) {
        calculator.reset(hands, board, second_board, is_short_deck);
    } else {
        calculator.reset(hands, board, is_short_deck);
    }
    std::vector<card> deck;
    calculator.fill_deck_cards(deck);
    if (board.size() < 4) {
        return 0;  // before the turn a calculation counts too many boards for a fuzz run
    }
    // A refused calculation records its entry and never becomes ready.
    vt_registrator::set_recording(true);
    vt_registrator::clear_recorded();
    calculator.calculate();
    bool const is_refused = !vt_registrator::recorded().empty();
    vt_registrator::set_recording(false);
    deck_check cards(is_short_deck);
    for (std::vector<card> const& hand : hands) {
        cards.add(hand);
    }
    cards.add(board);
    cards.add_second_board(second_board, board);
    if (cards.has_unusable_card() && !is_refused) {
        fuzz_support::fail("a card that may not take part was accepted");
    }
    if (!is_refused && wait_for_results(calculator)) {
        check_results(calculator.get_results(), hands.size());
    }
    return 0;
}
