// A backgammon table fed what a server could send: steps, board, match, game and
// options data, on a table of the game type the first input byte picks (ids 1 to
// 10, 10 unknown) with 15 or up to the most checkers a game type may hold.
//
// The board decides no move, but it loses and makes no checker: after every step but
// an arrangement each side has as many checkers on the 28 places (points, bars, off)
// as before; an arrangement lays out its variant exactly, with the variant's pip
// counts, which for the variants counted from both ends are what the stacks say;
// and the board keeps its 28 places whatever data it reads. The input played twice
// ends the same.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>

#include <database/finder.h>
#include <database/framework_events.h>
#include <database/multi_parent_finder.h>
#include <database/options.h>
#include <events/manager.h>
#include <fuzz_support/same_twice.h>
#include <fuzz_support/table_bench.h>
#include <fuzz_support/table_play.h>
#include <tavla_ledger/board.h>
#include <tavla_ledger/match.h>
#include <tavla_ledger/step.h>
#include <tavla_ledger/table_category_options.h>
#include <tavla_ledger/table_options.h>

namespace db = vantorin::database;
namespace tavla = backgammon::tavla_ledger;

namespace {

using fuzz_support::fail;

// A start position as the rules give it: (point, count) per side, count 0 standing
// for the game type's checkers per side; the pips both sides start with; whether a
// checker of side 2 counts 25 minus its point, as in the variants where both sides
// run towards each other.
struct variant {
    std::vector<std::pair<unsigned, unsigned>> side_1;
    std::vector<std::pair<unsigned, unsigned>> side_2;
    int pips;
    bool is_counted_from_both_ends;
};

std::map<unsigned, variant> const variants = {
    {1, {{{24, 2}, {13, 5}, {8, 3}, {6, 5}}, {{1, 2}, {12, 5}, {17, 3}, {19, 5}}, 167, true}},
    {2,
     {{{24, 2}, {23, 2}, {13, 4}, {8, 3}, {6, 4}},
      {{1, 2}, {2, 2}, {12, 4}, {17, 3}, {19, 4}},
      194,
      true}},
    {3, {{{22, 1}, {23, 1}, {24, 1}}, {{1, 1}, {2, 1}, {3, 1}}, 69, true}},
    {4, {{{24, 2}, {13, 5}, {8, 3}, {6, 5}}, {{1, 2}, {12, 5}, {17, 3}, {19, 5}}, 167, true}},
    {5, {{{24, 0}}, {{12, 0}}, 360, false}},
    {7, {{{24, 0}}, {{12, 0}}, 360, false}},
    {8, {{{24, 0}}, {{1, 0}}, 360, true}},
    {9, {{{24, 4}, {6, 11}}, {{12, 4}, {18, 11}}, 162, false}},
};

// The most checkers a side may play with; a game type of more lays nothing out.
constexpr unsigned most_checkers_per_side = 15;

// How many checkers of each type stand on each place.
using place_counts = std::vector<std::map<unsigned, unsigned>>;

place_counts counts_of(tavla::board const& board) {
    place_counts counts(board.get_points()->size());
    for (std::size_t place = 0; place < counts.size(); ++place) {
        for (unsigned const checker : *(*board.get_points())[place].get_checkers()) {
            ++counts[place][checker];
        }
    }
    return counts;
}

std::map<unsigned, unsigned> totals_of(place_counts const& counts) {
    std::map<unsigned, unsigned> totals;
    for (auto const& place : counts) {
        for (auto const& [checker, count] : place) {
            totals[checker] += count;
        }
    }
    return totals;
}

std::string text_of(place_counts const& counts) {
    std::string text;
    for (std::size_t place = 0; place < counts.size(); ++place) {
        for (auto const& [checker, count] : counts[place]) {
            text += fmt::format("{}:{}x{} ", place, count, checker);
        }
    }
    return text;
}

place_counts laid_out(variant const& laid, unsigned per_side) {
    place_counts counts(tavla::board::number_of_points);
    for (auto const& [point, count] : laid.side_1) {
        counts[point][tavla::board::checker_1] = count != 0 ? count : per_side;
    }
    for (auto const& [point, count] : laid.side_2) {
        counts[point][tavla::board::checker_2] = count != 0 ? count : per_side;
    }
    for (auto& place : counts) {
        for (auto checker = place.begin(); checker != place.end();) {
            checker = checker->second == 0 ? place.erase(checker) : std::next(checker);
        }
    }
    return counts;
}

// Side 1 counts a checker's point, side 2 its distance from the far end.
int pips_of(place_counts const& counts, unsigned side) {
    int pips = 0;
    for (unsigned point = 1; point <= 24; ++point) {
        auto const found = counts[point].find(side);
        if (found != counts[point].end()) {
            pips += static_cast<int>(found->second) *
                    static_cast<int>(side == tavla::board::checker_1 ? point : 25 - point);
        }
    }
    return pips;
}

class board_watch : public fuzz_support::line_watch<tavla::step> {
public:
    explicit board_watch(db::table const& table) : m_table(table) {}

    void before_step(tavla::step const&) override {
        if (tavla::board const* const board = board_of()) {
            m_before = counts_of(*board);
        }
    }

    void after_step(tavla::step const& step) override {
        tavla::board const* const board = board_of();
        if (board == nullptr) {
            return;
        }
        check_places(*board);
        place_counts const after = counts_of(*board);
        if (step.get_type() == tavla::step::arrange) {
            check_arrangement(*board, after);
        } else if (totals_of(after) != totals_of(m_before)) {
            fail("a step made or lost checkers",
                 fmt::format("step type {}\nbefore: {}\nafter:  {}",
                             static_cast<int>(step.get_type()), text_of(m_before), text_of(after)));
        }
    }

    void after_data(char, bool) override {
        if (tavla::board const* const board = board_of()) {
            check_places(*board);
        }
    }

private:
    tavla::board const* board_of() const {
        return dynamic_cast<tavla::board const*>(m_table.get_board(0));
    }

    static void check_places(tavla::board const& board) {
        if (board.get_points()->size() != tavla::board::number_of_points) {
            fail("the board no longer has its 28 places",
                 std::to_string(board.get_points()->size()));
        }
    }

    void check_arrangement(tavla::board const& board, place_counts const& after) const {
        db::table_options const* const options = m_table.get_table_options(0);
        db::game_type const* const type = options != nullptr ? options->get_game_type() : nullptr;
        if (type == nullptr) {
            return;
        }
        auto const found = variants.find(type->get_id());
        if (found == variants.end() || type->play_item_count() > most_checkers_per_side) {
            if (after != m_before) {
                fail("an arrangement without a layout moved checkers",
                     fmt::format("game type {} of {} checkers\nbefore: {}\nafter:  {}",
                                 type->get_id(), type->play_item_count(), text_of(m_before),
                                 text_of(after)));
            }
            return;
        }
        variant const& laid = found->second;
        place_counts const expected = laid_out(laid, type->play_item_count());
        if (after != expected) {
            fail("an arrangement is not its variant's start position",
                 fmt::format("game type {}\nexpected: {}\nlaid out: {}", type->get_id(),
                             text_of(expected), text_of(after)));
        }
        if (board.get_pips_1() != laid.pips || board.get_pips_2() != laid.pips) {
            fail("an arrangement set other pips than its variant's",
                 fmt::format("game type {}: {} and {}", type->get_id(), board.get_pips_1(),
                             board.get_pips_2()));
        }
        bool const is_full = type->play_item_count() == most_checkers_per_side;
        bool const is_fixed = laid.side_1.front().second != 0;
        if (laid.is_counted_from_both_ends && (is_fixed || is_full) &&
            (pips_of(after, tavla::board::checker_1) != laid.pips ||
             pips_of(after, tavla::board::checker_2) != laid.pips)) {
            fail("the pips of an arrangement are not what its stacks say",
                 fmt::format("game type {}: stacks {} and {}", type->get_id(),
                             pips_of(after, tavla::board::checker_1),
                             pips_of(after, tavla::board::checker_2)));
        }
    }

    db::table const& m_table;
    place_counts m_before;
};

// The step event as the backgammon director registers it, and the models it builds.
fuzz_support::table_bench& bench() {
    static auto* const made = new fuzz_support::table_bench([](session::table_session& tables) {
        events::manager::register_event<db::table const*, tavla::step>("e_backgammon_step");
        tables.use_models(2, session::models_of<tavla::match, tavla::board, tavla::table_options,
                                                tavla::table_category_options>());
    });
    return *made;
}

std::string play(std::uint8_t const* data, std::size_t size) {
    session::table_setup setup;
    setup.product = 2;
    setup.seats = {{11, true}, {12, true}};
    unsigned const checkers =
        data[0] >= 128 ? data[0] % (db::game_type::max_play_item_count + 1) : 15;
    setup.game_type = {1u + data[0] % 10, 0, checkers, false};
    db::table* const table = bench().renew(setup);
    board_watch watch(*table);
    return fuzz_support::play_hand<tavla::step>(bench(), table, {2, "e_backgammon_step", nullptr},
                                                data + 1, size - 1, watch, [](db::table&) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    return fuzz_support::play_each_input_twice(data, size, play);
}
