/*
 * Sends JSON command texts through a slave to an open table and compares the whole refusal message
 * with the expected one. The fixture allows one event, builds the texts and turns a thrown refusal
 * into a string, where an empty string means the command was raised. One test covers member names
 * that become equal once decoded, the other how a command's own text is escaped and cut inside a
 * message.
 */
#include <controller/slave.h>

#include <string>

#include <gtest/gtest.h>

#include <controller/command_events.h>
#include <database/client_info.h>
#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <events/manager.h>
#include <globals/exception.h>
#include <session/table_session.h>

namespace db = vantorin::database;

namespace {

// U+FFFD, as a name without escapes gives it.
std::string const replacement = "\xEF\xBF\xBD";

// Poker cash-game table 1, where player 11 sits, and an action that takes a number.
class CommandText : public testing::Test {
protected:
    void SetUp() override {
        // The static registers the event once per process, while the allow list is filled before
        // each test because TearDown empties it.
        static bool const registered =
            (events::manager::register_event<db::table const*, db::player const*, unsigned>(
                 "e_command_text_action"),
             true);
        (void)registered;
        vantorin::controller::allow_command_event("e_command_text_action");
        session::table_setup setup;
        setup.seats = {{11, true}};
        m_tables.open_table(setup);
    }
    void TearDown() override { vantorin::controller::forget_command_events(); }

    // Why the slave refuses the command; "" when it takes it.
    std::string refusal(std::string const& text) {
        // handle_command takes a non-const reference, so the text needs a named buffer.
        globals::byte_array command(text);
        try {
            m_slave.handle_command(command);
        } catch (globals::exception const& error) {
            return error.what();
        }
        return std::string();
    }

    // A command for the table by its event, with its own members after the table's.
    static std::string command(std::string const& event, std::string const& members) {
        // The members are pasted in as they are, so they must be empty or begin with a comma.
        // Product 3 is what the director's name in a refusal comes from.
        return R"({"event":")" + event +
               R"(","table":{"owner":"cash_game","owner_id":1,"id":1,"product":3})" + members + "}";
    }

    static std::string action(std::string const& arguments) {
        // The text may run on past the array: ["7"],"x":1 gives args and then a further top-level
        // member x.
        return command("e_command_text_action",
                       R"(,"player":{"partner":1,"id":11},"args":)" + arguments);
    }

    session::table_session m_tables;
    // Its address stands for the connection. It is declared before the slave so that it outlives
    // the slave's destructor, which ends the subscriptions of that pointer.
    int m_connection = 0;
    vantorin::controller::slave m_slave{&m_connection, "table_1", "", db::client_info{}};
};

}  // namespace

// Names that Qt's parser would take for one are refused before it reads them, in
// the command and in its values alike; names it keeps apart are read.
TEST_F(CommandText, NamesTheParserWouldTakeForOneAreRefused) {
    struct name_case {
        char const* name;
        std::string command;
        std::string refusal;
    };
    std::string const unpaired =
        "Command refused: no JSON - member \"" + replacement + "\" holds an unpaired surrogate";
    name_case const cases[] = {
        {"a lone high surrogate beside U+FFFD",
         action(R"(["7"],"\ud800":1,")" + replacement + R"(":2)"), unpaired},
        {"a lone low surrogate beside U+FFFD in a value",
         action(R"([{"\udc00":{"a":1},")" + replacement + R"(":{"a":2}}])"), unpaired},
        {"a lone surrogate after a letter beside the letter and U+FFFD",
         action(R"(["7"],"x\ud800":1,"x)" + replacement + R"(":2)"),
         "Command refused: no JSON - member \"x" + replacement + "\" holds an unpaired surrogate"},
        {"a reversed surrogate pair beside two U+FFFD",
         action(R"(["7"],"\udc00\ud800":1,")" + replacement + replacement + R"(":2)"),
         "Command refused: no JSON - member \"" + replacement + replacement +
             "\" holds an unpaired surrogate"},
        {"a lone surrogate alone", action(R"(["7"],"\ud800":1)"), unpaired},
        {"a surrogate pair beside its own bytes",
         action("[\"7\"],\"\\ud83c\\udca1\":1,\"\xf0\x9f\x82\xa1\":2"),
         "Command refused: no JSON - member \"\xf0\x9f\x82\xa1\" named twice"},
        {"a byte-order mark beside its escape",
         action("[\"7\"],\"\xEF\xBB\xBFx\":1,\"\\ufeffx\":2"),
         R"(Command refused: no JSON - member "\ufeffx" named twice)"},
        {"a byte-order mark beside the bare name", action("[\"7\"],\"\xEF\xBB\xBFx\":2,\"x\":3"),
         R"(Command refused: no JSON - member "\ufeffx" named twice)"},
        {"a byte-order mark before the name of the command's event",
         "{\"\xEF\xBB\xBF"
         "event\":\"e_command_text_action\"," +
             action(R"(["7"])").substr(1),
         R"(Command refused: no JSON - member "\ufeffevent" named twice)"},
        {"a surrogate pair and an escaped byte-order mark beside the bare name",
         action("[\"7\"],\"\\ud83c\\udca1\":1,\"\\ufeffx\":2,\"x\":3"), ""},
        {"a lone surrogate in a text", action(R"(["7"],"note":"\ud800")"), ""},
    };
    for (name_case const& c : cases) {
        // All cases share one expectation, so the trace tells which of them failed.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.command), c.refusal);
    }
}

// Outside text in a refusal is escaped and cut between characters: whatever a
// command holds, its refusal is one line that drives no terminal.
TEST_F(CommandText, ARefusalShowsOutsideTextEscapedOnOneLine) {
    struct message_case {
        char const* name;
        std::string command;
        std::string refusal;
    };
    // The parser turns these JSON escapes into a real newline and ESC characters; the message must
    // spell them out again, ESC as \x1b.
    std::string const forged = R"(x\nScript line 99 refused: \u001b[2J\u001b[31m)";
    std::string const shown = R"(x\nScript line 99 refused: \x1b[2J\x1b[31m)";
    // Order matters in resolve: the owner is refused before the event "e" is looked up, and an
    // unknown event before the absent player and args. Cuts fall at 64 bytes: a value counts its
    // opening quote, so 1 + 62 is 63 and the two-byte character would make 65, which leaves it out
    // along with the closing quote. The event has 63 letters and the same character, 65 bytes in
    // all, and is cut after the letters.
    message_case const cases[] = {
        {"a name given twice", action(R"(["7"],")" + forged + R"(":1,")" + forged + R"(":2)"),
         "Command refused: no JSON - member \"" + shown + "\" named twice"},
        {"an event", command(forged, ""),
         "Command refused: event \"" + shown +
             "\" is no table action or step of the poker director (product 3)"},
        {"a table owner",
         R"({"event":"e","table":{"owner":"\u001b]0;owned\u0007","owner_id":1,"id":1}})",
         R"(Command refused: unknown table owner "\x1b]0;owned\x07")"},
        {"a value with DEL and a C1 control", action(R"(["\u007f\u0085"])"),
         "Command refused: event \"e_command_text_action\" refuses a value: args[0] takes a "
         "whole number from 0 to 4294967295, not \"\\x7f\\u0085\""},
        {"a value cut before a character that would pass 64 bytes",
         action(R"([")" + std::string(62, 'x') + "\xC3\xA9\"]"),
         "Command refused: event \"e_command_text_action\" refuses a value: args[0] takes a "
         "whole number from 0 to 4294967295, not \"" +
             std::string(62, 'x') + "..."},
        {"an event cut before a character that would pass 64 bytes",
         command(std::string(63, 'e') + "\xC3\xA9", ""),
         "Command refused: event \"" + std::string(63, 'e') +
             "...\" (65 bytes) is no table action or step of the poker director (product 3)"},
    };
    for (message_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(refusal(c.command), c.refusal);
    }
}
