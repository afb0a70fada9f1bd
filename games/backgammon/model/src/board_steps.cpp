// How the board follows its table: the step event, the steps, and its announcement.
#include <tavla_ledger/board.h>

#include <string>
#include <vector>

#include <database/kinds.h>
#include <events/manager.h>
#include <events/unary_event.h>
#include <game_kit/event_joining.h>
#include <globals/exception.h>
#include <tavla_ledger/step.h>

#include "backgammon_events.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

using detail::private_update_event;
using detail::step_event;

using board_update_event = events::unary_event<vantorin::database::board const*>;

// A hitting names a place of the board, positive before the move, negative after it.
constexpr int max_hitting_place = 27;

// 0 passes along with 1 to 6, because it stands for a die without a value, as reset sets it.
bool is_die(int value) {
    return value >= 0 && value <= 6;
}

}  // namespace

// The table is the key, so the board hears the steps of its own table. A failed join is logged and
// the board lives on without following steps.
void board::join_to_events() {
    auto const scope = board_trace.scope(__LINE__, "join_to_events");
    games::kit::run_logged("The board could not join \"e_backgammon_step\"", [this] {
        events::manager::join1(games::kit::event_name<2>(step_event), &board::step, this, m_table,
                               events::manager::normal);
    });
}

// Names the same event, board, key and priority as the join, so that it is this listener that gets
// removed. It is noexcept because the destructor relies on it.
void board::leave_events() noexcept {
    games::kit::run_logged("The board could not leave \"e_backgammon_step\"", [this] {
        events::manager::leave1(step_event, this, m_table, events::manager::normal);
    });
}

// Leaving here keeps the event machinery from calling a board that no longer exists.
board::~board() {
    auto const scope = board_trace.scope(__LINE__, "~board");
    if (m_table == nullptr) {
        board_trace.entry(__LINE__, "~board");
    }
    leave_events();
}

// Applies one server step to the board. Each case reads only the numbers its type carries; a
// number missing from the list reads as 0, so a short step is applied with zeros.
void board::step(tavla_ledger::step const& server_step) {
    auto const scope = board_trace.scope(__LINE__, "step");
    switch (server_step.get_type()) {
        case tavla_ledger::step::arrange:
            arrange();
            break;
        case tavla_ledger::step::roll: {
            int const cube_1 = server_step.get_cube_1();
            int const cube_2 = server_step.get_cube_2();
            // Checked before anything is stored, so a roll with a bad die leaves the dice entirely
            // as they were. It also makes the casts below sound: a negative number would turn into
            // a huge unsigned one.
            if (!is_die(cube_1) || !is_die(cube_2)) {
                board_trace.entry(__LINE__, "step");
                break;
            }
            m_dice.set_dices(static_cast<unsigned>(cube_1), static_cast<unsigned>(cube_2));
            m_dice.set_type(static_cast<dice::type>(server_step.get_roll_type()));
            // Runs after the new dice are set, since the played dice refer to this roll. Values 3,
            // 5, 3, 0 and a type give a roll of 3 and 5 with 3 and 0 passed as played.
            m_dice.remove_dice({server_step.get_played_dice_1(), server_step.get_played_dice_2()});
            break;
        }
        case tavla_ledger::step::pips:
            set_pips_1(server_step.get_pips_1());
            set_pips_2(server_step.get_pips_2());
            break;
        case tavla_ledger::step::move:
        case tavla_ledger::step::move_back:
            move_step(server_step);
            break;
        // A value above 0 is stored and the cube goes to doubled_place; 0 or a negative value is
        // stored as well, but the cube goes to not_doubled_place. So 4 gives a cube of 4 at
        // doubled_place.
        case tavla_ledger::step::doubling: {
            int const value = server_step.get_double_cube();
            if (value == 0) {
                board_trace.entry(__LINE__, "step");
            }
            set_double_cube(value);
            if (get_double_cube() > 0) {
                set_double_cube_place(double_cube::doubled_place);
                break;
            }
            if (get_double_cube() == 0) {
                board_trace.entry(__LINE__, "step");
            }
            set_double_cube_place(double_cube::not_doubled_place);
            break;
        }
        case tavla_ledger::step::double_confirmation:
            // Any confirmation but 0 moves the cube to the place in the step's cube record. On 0
            // the place stays as the doubling left it, and the cube's value is not touched in
            // either case.
            if (server_step.get_double_confirmation() != 0) {
                set_double_cube_place(server_step.get_double_cube_place());
            }
            break;
        default:
            // Types 4 to 6, surrenders and none change nothing on the board.
            break;
    }
}

// Moves the top checker of one place onto another, or does nothing at all. Both places are checked
// before the pop, since a checker taken off with nowhere to go would be lost. Each failed check
// leaves its own entry.
void board::move(unsigned source, unsigned target) {
    auto const scope = board_trace.scope(__LINE__, "move");
    bool const is_source_good = is_good_direction(source);
    if (!is_source_good) {
        board_trace.entry(__LINE__, "move");
    }
    bool const is_target_good = is_good_direction(target);
    if (!is_target_good) {
        board_trace.entry(__LINE__, "move");
    }
    // The stack is looked at only when the source is good; otherwise the lookup would record the
    // same bad place a second time.
    bool const is_source_empty = is_source_good && !is_there_checker(source);
    if (is_source_empty) {
        board_trace.entry(__LINE__, "move");
    }
    if (!is_source_good || !is_target_good || is_source_empty) {
        return;
    }
    // The checker keeps its own type; whether it belongs to the acting player is not asked.
    checker_type const moved = pop(source);
    push(target, moved, 1);
}

// Hits go to the opponent's start place before the mover arrives and come back only after it
// has left, so a move back (hittings negated) undoes a move exactly: stacks are last in,
// first out.
void board::move_step(tavla_ledger::step const& server_step) {
    // Example: side 1 moves from 8 to 5 with hitting 5. The first pass moves the checker on 5 to
    // 27, then 8 goes to 5. The step back has from 5, to 8 and hitting -5: the first pass does
    // nothing, 5 goes to 8, and the last pass brings the checker from 27 back to 5.
    auto const scope = board_trace.scope(__LINE__, "move_step");
    tavla_ledger::step::type const type = server_step.get_type();
    if (type != tavla_ledger::step::move && type != tavla_ledger::step::move_back) {
        board_trace.entry(__LINE__, "move_step");
    }
    // The acting player's number is used directly as a checker type, so the two numberings have to
    // agree.
    auto const mover = static_cast<checker_type>(server_step.get_current_player());
    unsigned const opponent_start = get_start_point(get_opposite_checker_type(mover));
    // The held count, not the count the step claims, bounds the loop, so a claim larger than the
    // list reads nothing beyond it.
    unsigned const held = server_step.get_number_of_held_hittings();

    // Runs `apply` over the hittings of one sign; a hitting of 0 or beyond the places is
    // recorded in each pass and moves nothing.
    auto const for_each_hitting = [&](bool is_before_move, auto const& apply) {
        for (unsigned index = 0; index < held; ++index) {
            int const hitting = server_step.get_hitting(index);
            // The range test comes before the sign is dropped, so the negation below can't
            // overflow, even for the smallest int.
            if (hitting == 0 || hitting > max_hitting_place || hitting < -max_hitting_place) {
                board_trace.entry(__LINE__, "move_step");
            } else if ((hitting > 0) == is_before_move) {
                apply(static_cast<unsigned>(hitting > 0 ? hitting : -hitting));
            }
        }
    };
    for_each_hitting(true, [&](unsigned place) { move(place, opponent_start); });
    // A negative place becomes a huge unsigned number here, which move refuses and records.
    move(static_cast<unsigned>(server_step.get_from()),
         static_cast<unsigned>(server_step.get_to()));
    for_each_hitting(false, [&](unsigned place) { move(opponent_start, place); });

    // A move uses up its played dice and a move back returns the same ones, which keeps the dice
    // in step with the checkers.
    dice::played_state const played{server_step.get_played_dice_1(),
                                    server_step.get_played_dice_2()};
    if (type == tavla_ledger::step::move) {
        m_dice.remove_dice(played);
        return;
    }
    if (type != tavla_ledger::step::move_back) {
        board_trace.entry(__LINE__, "move_step");
    }
    m_dice.add_dice(played);
}

// The dice end at 0 and 0 with no roll type, so nothing of an earlier roll is left after the
// checkers are arranged.
void board::reset() {
    auto const scope = board_trace.scope(__LINE__, "reset");
    arrange();
    m_dice.set_type(dice::no_roll_type);
    m_dice.set_dices(0, 0);
}

// One event per priority, 4 first, each pointing at a local that holds the board; an event of
// another class, an unregistered name or a throwing listener ends the announcement with a
// critical line, the events not yet notified freed.
void board::initialize_ended() {
    auto const scope = board_trace.scope(__LINE__, "initialize_ended");
    arrange();
    // Both the list and the position live outside the guarded block, so that the cleanup after it
    // can see how far the announcement got.
    std::vector<events::base_event*> announcements;
    unsigned next = 0;
    games::kit::run_logged(nullptr, [&] {
        announcements = events::manager::create_events(private_update_event, false);
        vantorin::database::board const* const announced = this;
        for (; next < announcements.size(); ++next) {
            events::base_event* const event = announcements[next];
            if (event == nullptr) {
                board_trace.entry(__LINE__, "initialize_ended");
            }
            auto* const typed = dynamic_cast<board_update_event*>(event);
            // A null event ends up here too, since the cast of null gives null.
            if (typed == nullptr) {
                throw globals::exception(std::string("Incorrect event parameters - ") +
                                         private_update_event);
            }
            typed->set_argument(announced);
            typed->notify();
            // Frees the event only after its listeners have run. If notify throws, the position
            // has not advanced, so this event is still among those freed below.
            delete typed;
            announcements[next] = nullptr;
        }
    });
    // True only after an early end. If creating the events failed, the list is empty and there is
    // nothing to free.
    if (next < announcements.size()) {
        events::manager::delete_events(announcements, next);
    }
}

}  // namespace backgammon::tavla_ledger
