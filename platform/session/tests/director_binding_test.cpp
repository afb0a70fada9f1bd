/*
 * Exercises the loading of a director, a shared library that session::load_director opens by name
 * from a folder and whose bind, unbind and make_slave functions it looks up by symbol. One test
 * loads a working director and calls all three functions. The others make loading fail and compare
 * the text of the exception, which load_error turns into a plain string. The caller's name and
 * folder appear in that text escaped, so the later tests compare it to the exact byte.
 */
#include <session/director_binding.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>
#include <QTemporaryDir>

#include <controller/command_events.h>
#include <controller/slave_core.h>
#include <database/framework_events.h>
#include <events/manager.h>
#include <globals/exception.h>

using namespace std::string_literals;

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
    // For this name the director gives null and does not throw, which leaves it to the caller to
    // report.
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
    // The expected texts are beginnings: the first stops at the colon, where the loader's own
    // reason follows. The last two cases are refused for the name itself, so their text has no
    // library path.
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
        // Searching backwards from position 0 gives 0 just when the text begins with the expected
        // start. A director that did load gives "" and so npos, which fails the check too.
        EXPECT_EQ(load_error(c.director, c.where).rfind(c.expected_start, 0), 0u)
            << load_error(c.director, c.where);
    }
}

// The name comes from the caller: the refusal quotes it escaped, cut between
// characters after 64 bytes with its length.
TEST(DirectorBinding, ARefusedNameIsQuotedEscapedAndCut) {
    struct name_case {
        char const* name;
        std::string director;
        std::string error;
    };
    std::string const sixty_five(65, 'a');
    // In the 66-byte name the last character fills bytes 64 to 66. A cut after 64 bytes would
    // split it, so 63 letters remain, while the name of 65 letters keeps 64. The s suffix on the
    // NUL case keeps the bytes behind the NUL, which a plain literal would lose on conversion.
    name_case const cases[] = {
        {"a path", "../session_test_director", R"(No director name - "../session_test_director")"},
        {"a line end and a terminal escape", "holdem\nforged line\x1b[2J",
         R"(No director name - "holdem\nforged line\x1b[2J")"},
        {"a NUL byte", "holdem\0_director"s, R"(No director name - "holdem\x00_director")"},
        {"DEL and a byte that is no UTF-8", "holdem\x7f\xff",
         R"(No director name - "holdem\x7f\xff")"},
        {"a character across the cut", std::string(63, 'a') + "\xe2\x82\xac",
         "No director name - \"" + std::string(63, 'a') + "...\" (66 bytes)"},
        {"65 letters", sixty_five,
         "No director name - \"" + std::string(64, 'a') + "...\" (65 bytes)"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load_error(c.director, folder), c.error);
    }
}

// The folder comes from the caller, and the loader's reason repeats it: both are shown
// escaped.
TEST(DirectorBinding, AFolderIsShownEscaped) {
    QTemporaryDir const temporary;
    ASSERT_TRUE(temporary.isValid());
    std::string const base = temporary.path().toStdString();
    std::string const odd = base + "/odd\x1b[2J\nforged\x7f\xff";
    std::string const shown = base + R"(/odd\x1b[2J\nforged\x7f\xff)";
    ASSERT_EQ(::mkdir(odd.c_str(), 0700), 0);
    std::string const broken = "/libsession_broken_director.so";
    // The odd folder holds just this library, so loading the other director stops at the missing
    // file, while this one opens and stops at the missing function. A relative link target would
    // resolve from the odd folder, so the test folder has to be an absolute path.
    ASSERT_EQ(::symlink((folder + broken).c_str(), (odd + broken).c_str()), 0);

    EXPECT_EQ(load_error("session_test_director", odd),
              "Cannot load director library " + shown + "/libsession_test_director.so: " + shown +
                  "/libsession_test_director.so: cannot open shared object file: No such file or "
                  "directory");
    EXPECT_EQ(load_error("session_broken_director", odd),
              "Director library " + shown + broken +
                  " has no function session_broken_director_make_slave");
}
