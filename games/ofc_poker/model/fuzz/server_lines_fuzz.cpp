// An open-face table fed what a server could send: steps for the table and for one
// player, board, match, game and options data, on a table of one to four seats
// (the first input byte), as a cash game or a tournament, its board's seats built
// from the options as the user interface builds them.
//
// The board places what it is dealt and moves cards between places: no step changes
// the size of a seat's front, middle or back row, only a deal lengthens the dealt
// cards, and no step makes a card lie on the board more often than before but for
// the cards it deals, so a board that held no card twice holds none twice after a
// deal of new cards. The game's scores, made antisymmetric through its setters as
// the server's scores are, stay antisymmetric and sum to zero through the
// normalisation, which changes compensations only. The input played twice ends the
// same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <fuzz_support/table_play.h>
#include <pineapple_ledger/board.h>
#include <pineapple_ledger/game.h>
#include <pineapple_ledger/match.h>
#include <pineapple_ledger/step.h>
#include <pineapple_ledger/table_options.h>

namespace db = vantorin::database;
namespace pineapple = ofc_poker::pineapple_ledger;

namespace {

using fuzz_support::fail;
using card_key = std::pair<unsigned, unsigned>;

// Every card value on the board, wherever it lies and whether its place counts it as
// held or not: a move takes the value from its source and overwrites the target's.
std::map<card_key, int> cards_on(pineapple::board const& board) {
    std::map<card_key, int> counted;
    for (pineapple::board::seat const& seat : *board.get_seats()) {
        for (pineapple::board::row const* row : {seat.get_dealt_cards(), seat.get_front_cards(),
                                                 seat.get_middle_cards(), seat.get_back_cards()}) {
            for (pineapple::board::card_place const& place : *row) {
                pineapple::card const held = place.card();
                if (!held.is_null()) {
                    ++counted[{held.suit, held.rank}];
                }
            }
        }
    }
    return counted;
}

// Per seat: the sizes of the dealt, front, middle and back rows.
std::vector<std::vector<std::size_t>> row_sizes(pineapple::board const& board) {
    std::vector<std::vector<std::size_t>> sizes;
    for (pineapple::board::seat const& seat : *board.get_seats()) {
        sizes.push_back({seat.get_dealt_cards()->size(), seat.get_front_cards()->size(),
                         seat.get_middle_cards()->size(), seat.get_back_cards()->size()});
    }
    return sizes;
}

bool has_twice(std::map<card_key, int> const& counted) {
    for (auto const& [card, count] : counted) {
        if (count > 1) {
            return true;
        }
    }
    return false;
}

// The eight fields of a score record, through the game's getters and setters.
struct score_field {
    int (pineapple::game::*get)(unsigned, unsigned) const;
    void (pineapple::game::*set)(unsigned, unsigned, int);
};
score_field const score_fields[] = {
    {&pineapple::game::get_front_point, &pineapple::game::set_front_point},
    {&pineapple::game::get_middle_point, &pineapple::game::set_middle_point},
    {&pineapple::game::get_back_point, &pineapple::game::set_back_point},
    {&pineapple::game::get_front_royalty, &pineapple::game::set_front_royalty},
    {&pineapple::game::get_middle_royalty, &pineapple::game::set_middle_royalty},
    {&pineapple::game::get_back_royalty, &pineapple::game::set_back_royalty},
    {&pineapple::game::get_scoop, &pineapple::game::set_scoop},
};

// Every seat pair's eight fields, the compensation last.
std::vector<int> fields_of(pineapple::game const& game, unsigned seats) {
    std::vector<int> fields;
    for (unsigned seat = 1; seat <= seats; ++seat) {
        for (unsigned opponent = 1; opponent <= seats; ++opponent) {
            if (seat != opponent) {
                for (score_field const& field : score_fields) {
                    fields.push_back((game.*field.get)(seat, opponent));
                }
                fields.push_back(game.get_compensation(seat, opponent));
            }
        }
    }
    return fields;
}

void check_balanced(pineapple::game const& game, unsigned seats, char const* when) {
    long long sum = 0;
    for (unsigned seat = 1; seat <= seats; ++seat) {
        for (unsigned opponent = 1; opponent <= seats; ++opponent) {
            if (seat == opponent) {
                continue;
            }
            int const score = game.get_relative_score(seat, opponent);
            if (score != -game.get_relative_score(opponent, seat)) {
                fail("the scores of a game are not antisymmetric",
                     fmt::format("{}: seat {} against {}: {}, back: {}", when, seat, opponent,
                                 score, game.get_relative_score(opponent, seat)));
            }
            sum += score;
        }
    }
    if (sum != 0) {
        fail("the scores of a game do not sum to zero", fmt::format("{}: {}", when, sum));
    }
}

// The scores as the server sets them, through the setters, which mirror each pair;
// then the normalisation that callers outside the model run.
void check_scores(db::table const& table) {
    db::match const* const match = table.get_match(0);
    auto* const game =
        dynamic_cast<pineapple::game*>(match != nullptr ? match->get_game(0) : nullptr);
    if (game == nullptr) {
        return;
    }
    auto const seats = static_cast<unsigned>(game->get_seats()->size());
    for (unsigned seat = 1; seat <= seats; ++seat) {
        for (unsigned opponent = seat + 1; opponent <= seats; ++opponent) {
            for (score_field const& field : score_fields) {
                (game->*field.set)(seat, opponent, (game->*field.get)(seat, opponent));
            }
            game->set_compensation(seat, opponent, game->get_compensation(seat, opponent));
        }
    }
    check_balanced(*game, seats, "as set");
    std::vector<int> const before = fields_of(*game, seats);
    game->normalize_scores();
    check_balanced(*game, seats, "normalized");
    std::vector<int> const after = fields_of(*game, seats);
    for (std::size_t index = 0; index < after.size(); ++index) {
        bool const is_compensation = index % 8 == 7;
        if (!is_compensation && after[index] != before[index]) {
            fail("the normalisation changed more than compensations");
        }
    }
}

class board_watch : public fuzz_support::line_watch<pineapple::step> {
public:
    explicit board_watch(db::table const& table) : m_table(table) {}

    void before_step(pineapple::step const&) override {
        if (pineapple::board const* const board = board_of()) {
            m_cards = cards_on(*board);
            m_sizes = row_sizes(*board);
        }
    }

    void after_step(pineapple::step const& step) override {
        pineapple::board const* const board = board_of();
        if (board == nullptr) {
            return;
        }
        std::map<card_key, int> dealt;
        // A deal with a dealer that is no seat number is refused whole.
        bool const is_deal = step.get_type() == pineapple::step::deal && step.get_dealer() >= 0;
        if (is_deal && step.get_dealt_cards() != nullptr) {
            for (pineapple::card const& card : *step.get_dealt_cards()) {
                if (!card.is_null()) {
                    ++dealt[{card.suit, card.rank}];
                }
            }
        }
        std::size_t const dealt_count =
            is_deal && step.get_dealt_cards() != nullptr ? step.get_dealt_cards()->size() : 0;
        check_sizes(*board, step, dealt_count);
        check_cards(*board, dealt);
    }

    void after_lines() override { check_scores(m_table); }

private:
    pineapple::board const* board_of() const {
        return dynamic_cast<pineapple::board const*>(m_table.get_board(0));
    }

    // A deal lengthens the acting seat's dealt cards by one place per card.
    void check_sizes(pineapple::board const& board, pineapple::step const& step,
                     std::size_t dealt_count) const {
        std::vector<std::vector<std::size_t>> expected = m_sizes;
        if (step.get_current_player() >= 1 && step.get_current_player() <= expected.size()) {
            expected[step.get_current_player() - 1][0] += dealt_count;
        }
        bool const is_kept = row_sizes(board) == expected;
        if (!is_kept) {
            fail("a step changed the size of a row",
                 fmt::format("step type {}", static_cast<int>(step.get_type())));
        }
    }

    void check_cards(pineapple::board const& board, std::map<card_key, int> const& dealt) const {
        std::map<card_key, int> const after = cards_on(board);
        for (auto const& [card, count] : after) {
            auto const before = m_cards.find(card);
            auto const given = dealt.find(card);
            int const allowed = (before != m_cards.end() ? before->second : 0) +
                                (given != dealt.end() ? given->second : 0);
            if (count > allowed) {
                fail("a step put a card on the board that it did not deal",
                     fmt::format("suit {} rank {}: {} before, {} dealt, {} after", card.first,
                                 card.second, allowed - (given != dealt.end() ? given->second : 0),
                                 given != dealt.end() ? given->second : 0, count));
            }
        }
        std::map<card_key, int> brought = m_cards;
        for (auto const& [card, count] : dealt) {
            brought[card] += count;
        }
        if (!has_twice(brought) && has_twice(after)) {
            fail("a step put a card on the board twice");
        }
    }

    db::table const& m_table;
    std::map<card_key, int> m_cards;
    std::vector<std::vector<std::size_t>> m_sizes;
};

// The step events as the open-face director registers them, and the models it builds.
fuzz_support::table_bench& bench() {
    static auto* const made = new fuzz_support::table_bench([](session::table_session& tables) {
        events::manager::register_event<db::table const*, pineapple::step>("e_ofc_poker_step");
        events::manager::register_event<db::table const*, db::player const*, pineapple::step>(
            "e_ofc_poker_individual_step");
        tables.use_models(
            1, session::models_of<pineapple::match, pineapple::board, pineapple::table_options,
                                  pineapple::table_category_options>());
    });
    return *made;
}

std::string play(std::uint8_t const* data, std::size_t size) {
    session::table_setup setup;
    setup.product = 1;
    if (data[0] >= 128) {
        setup.container = session::container_kind::tournament;
    }
    for (unsigned seat = 0; seat <= data[0] % 4u; ++seat) {
        setup.seats.push_back({11 + seat, true});
    }
    setup.container_id = setup.table_id = static_cast<unsigned>(setup.seats.size());
    db::table* const table = bench().renew(setup);
    if (auto* const board = dynamic_cast<pineapple::board*>(table->get_board(0))) {
        board->reset();
    }
    board_watch watch(*table);
    return fuzz_support::play_hand<pineapple::step>(
        bench(), table, {1, "e_ofc_poker_step", "e_ofc_poker_individual_step"}, data + 1, size - 1,
        watch, [](db::table&) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    return fuzz_support::play_each_input_twice(data, size, play);
}
