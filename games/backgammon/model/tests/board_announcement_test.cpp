#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>

#include <database/framework_events.h>
#include <database/model_objects.h>
#include <events/manager.h>
#include <globals/exception.h>
#include <tavla_ledger/board.h>
#include <test_support/captured_log.h>

#include "backgammon_events.h"
#include "tables.h"

namespace {

using backgammon::tavla_ledger::board;
using one_argument = events::manager::event_type_coordinator<quillon::generic::int_to_type<1>>;

char const* const private_update = "e_board_private_update";

// A listener of the announcement that notes what it saw: its name and the checkers on the
// board at that moment.
struct announcement_listener {
    void heard(vantorin::database::board const* announced) {
        auto const* const backgammon_board = dynamic_cast<board const*>(announced);
        seen->push_back(name + ":" +
                        std::to_string(backgammon_board != nullptr
                                           ? backgammon_board->get_number_of_checkers()
                                           : 99));
    }
    void throws(vantorin::database::board const*) { throw globals::exception("listener broke"); }

    std::string name;
    std::vector<std::string>* seen;
};

void join(announcement_listener& listener, events::manager::priority at) {
    events::manager::join(one_argument(private_update), &announcement_listener::heard, &listener,
                          at);
}

// Registrations and joins last for the process, so each announcement runs in a child of its
// own, which exits 0 when the board returned with what the listeners should have seen and the
// critical line expected, and (under the sanitizers) nothing leaked.
class BoardAnnouncementDeathTest : public ::testing::Test {
public:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // A board of no table announces itself, with no checkers laid out.
    static void announce_and_exit(std::string const& expected_line,
                                  std::vector<std::string> const* seen = nullptr,
                                  std::vector<std::string> const& expected_seen = {}) {
        bool is_logged = false;
        {
            test_support::captured_log log;
            board alone(nullptr, 1, "alone");
            alone.initialize_ended();
            is_logged = log.text().find("critical " + expected_line) != std::string::npos;
        }
        bool const has_seen = seen == nullptr || *seen == expected_seen;
        std::exit(is_logged && has_seen ? 0 : 1);
    }
};

// The children's bodies.

void announce_to_two_listeners() {
    tavla_tests::backgammon_table table(1);
    std::vector<std::string> seen;
    announcement_listener high{"4", &seen};
    announcement_listener normal{"2", &seen};
    join(normal, events::manager::normal);
    join(high, events::manager::highest);
    table.get_board().initialize_ended();
    std::exit(seen == std::vector<std::string>{"4:15", "2:15"} ? 0 : 1);
}

void announce_on_an_event_of_another_shape() {
    events::manager::register_event<vantorin::database::board const*, int>(private_update);
    tavla_tests::register_events();
    BoardAnnouncementDeathTest::announce_and_exit(
        "Incorrect event parameters - e_board_private_update");
}

void announce_on_an_unregistered_event() {
    events::manager::register_event<vantorin::database::table const*,
                                    backgammon::tavla_ledger::step>("e_backgammon_step");
    BoardAnnouncementDeathTest::announce_and_exit("unsupported_event_type e_board_private_update");
}

void announce_to_a_throwing_listener() {
    tavla_tests::register_events();
    std::vector<std::string> seen;
    announcement_listener broken{"4", &seen};
    announcement_listener later{"2", &seen};
    events::manager::join(one_argument(private_update), &announcement_listener::throws, &broken,
                          events::manager::highest);
    join(later, events::manager::normal);
    BoardAnnouncementDeathTest::announce_and_exit("listener broke", &seen, {});
}

TEST_F(BoardAnnouncementDeathTest, ListenersSeeTheBoardArrangedHighestFirst) {
    EXPECT_EXIT(announce_to_two_listeners(), ::testing::ExitedWithCode(0), "");
}

TEST_F(BoardAnnouncementDeathTest, AnEventOfAnotherShapeIsLogged) {
    EXPECT_EXIT(announce_on_an_event_of_another_shape(), ::testing::ExitedWithCode(0), "");
}

TEST_F(BoardAnnouncementDeathTest, AnUnregisteredEventIsLogged) {
    EXPECT_EXIT(announce_on_an_unregistered_event(), ::testing::ExitedWithCode(0), "");
}

// The listener at 4 throws: the announcement ends there, and the one at 2 hears nothing.
TEST_F(BoardAnnouncementDeathTest, AThrowingListenerIsLoggedAndEndsTheAnnouncement) {
    EXPECT_EXIT(announce_to_a_throwing_listener(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
