#include <session/director_binding.h>

#include <string>

#include <gtest/gtest.h>

#include <controller/command_events.h>
#include <controller/slave_core.h>
#include <database/framework_events.h>
#include <events/manager.h>
#include <globals/exception.h>

namespace {

std::string const folder = TEST_DIRECTOR_FOLDER;

// The text of the exception that loading throws, or "" when it loads.
std::string load_error(std::string const& director, std::string const& where) {
    try {
        session::load_director(director, where);
    } catch (globals::exception const& error) {
        return error.what();
    }
    return "";
}

}  // namespace

TEST(DirectorBinding, FindsTheThreeFunctionsOfADirectorByItsName) {
    EXPECT_EQ(session::bind_symbol("holdem_director"), "holdem_director_bind");
    EXPECT_EQ(session::unbind_symbol("holdem_director"), "holdem_director_unbind");
    EXPECT_EQ(session::make_slave_symbol("holdem_director"), "holdem_director_make_slave");

    session::director_binding const director =
        session::load_director("session_test_director", folder);
    vantorin::database::register_framework_events();  // which a director joins
    EXPECT_EQ(director.name, "session_test_director");
    ASSERT_NE(director.bind, nullptr);
    ASSERT_NE(director.unbind, nullptr);
    ASSERT_NE(director.make_slave, nullptr);

    director.bind();
    EXPECT_EQ(events::manager::m_event_wrappers_map.count("e_session_test_action"), 1u);
    EXPECT_TRUE(vantorin::controller::is_command_event("e_session_test_action"));
    EXPECT_EQ(director.make_slave(nullptr, "poker_table_1"), nullptr);
    director.unbind();
}

// Each way a director can fail to bind is an error that says which; none crashes.
TEST(DirectorBinding, AMissingLibraryOrFunctionIsAClearError) {
    struct failure_case {
        char const* name;
        std::string director;
        std::string where;
        std::string expected_start;
    };
    failure_case const cases[] = {
        {"no such library", "no_such_director", folder,
         "Cannot load director library " + folder + "/libno_such_director.so: "},
        {"a function missing", "session_broken_director", folder,
         "Director library " + folder +
             "/libsession_broken_director.so has no function session_broken_director_make_slave"},
        {"a path in the name", "../session_test_director", folder, "No director name - "},
        {"an empty name", "", folder, "No director name - "},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_error(c.director, c.where).rfind(c.expected_start, 0), 0u)
            << load_error(c.director, c.where);
    }
}
