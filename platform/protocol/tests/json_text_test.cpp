#include <protocol/json_text.h>

#include <string>

#include <gtest/gtest.h>
#include <QJsonDocument>

namespace {

// Objects nested `depth` levels in all.
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Every name of one letter or digit, then each again: more repeated names than one
// letter can tell apart.
std::string many_names() {
    std::string members;
    for (int round = 0; round < 2; ++round) {
        for (char const* letter = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
             *letter != '\0'; ++letter) {
            members += std::string(members.empty() ? "" : ",") + "\"" + *letter + "\":1";
        }
    }
    return members;
}

}  // namespace

// A syntax error is told as Qt's parser finds it, also where the text's shape alone
// would point elsewhere; then the nesting and a name given twice.
TEST(JsonText, TellsWhyATextCannotBeRead) {
    struct fault_case {
        char const* name;
        std::string text;
        std::string fault;
    };
    fault_case const cases[] = {
        {"an object", R"({"a":[1,{"b":2}]})", ""},
        {"64 deep", nested(64), ""},
        {"cut short", R"({"a":[1,2})", "unterminated array at offset 10"},
        {"a name without its value", R"({"pad":"x","pad","b":1})",
         "missing name separator at offset 17"},
        {"a member in an array", R"({"args":["pad":"x"]})", "missing value separator at offset 15"},
        {"more closed than opened", "{}]", "garbage at the end of the document at offset 2"},
        {"65 deep", nested(65), "nested deeper than 64 at offset 64"},
        {"a name twice", R"({"a":1,"b":{"c":2},"a":3})", "member \"a\" named twice"},
        {"a name twice in an inner object", R"([{"c":{"d":1,"d":2}}])", "member \"d\" named twice"},
        {"a name twice, then a syntax error", R"({"a":1,"a":2 "b":3})",
         "unterminated object at offset 14"},
        {"an empty name twice", R"({"":1,"":2})", "member \"\" named twice"},
        {"an empty name twice, then a syntax error", R"({"":1,"":2 "b":3})",
         "unterminated object at offset 12"},
        {"many one-letter names given again", "{" + many_names() + "}", "member \"0\" named twice"},
        // Qt's parser reads "\q" as "q", so that the two names are one to it; ours
        // refuses the escape.
        {"a name with an unknown escape, given again", R"({"a\q":{"b":1},"aq":{"c":2}})",
         "no JSON at offset 1"},
        {"a name with an unknown escape, given again, then a syntax error",
         R"({"a\q":{"b":1},"aq":{"c":2} "d":3})", "unterminated object at offset 29"},
        // And a raw NUL ends what it compares of a name.
        {"names with a raw NUL", std::string("{\"b\0r\":{\"\":1},\"b\0x\":{\"\":2}}", 27),
         "no JSON at offset 1"},
    };
    for (fault_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::utilities::json_text_fault(c.text), c.fault);
        std::string fault;
        QJsonDocument const document = protocol::utilities::read_json_text(c.text, fault);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(document.isNull(), !c.fault.empty());
    }
}

// A name quoted in a fault is escaped and cut between characters: one
// line, nothing a terminal obeys.
TEST(JsonText, ShowsANameEscapedOnOneLine) {
    struct shown_case {
        char const* name;
        std::string text;
        std::string fault;
    };
    std::string const forged = R"(x\nScript line 99 refused: \u001b[2J\u007f\u0085\\)";
    std::string const long_name = std::string(63, 'n') + "\xC3\xA9";
    shown_case const cases[] = {
        {"control characters, DEL, a C1 control and a backslash",
         "{\"" + forged + "\":1,\"" + forged + "\":2}",
         R"(member "x\nScript line 99 refused: \x1b[2J\x7f\u0085\\" named twice)"},
        {"a long name cut before a character that would pass 64 bytes",
         "{\"" + long_name + "\":1,\"" + long_name + "\":2}",
         "member \"" + std::string(63, 'n') + "...\" (65 bytes) named twice"},
    };
    for (shown_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::utilities::json_text_fault(c.text), c.fault);
    }
}
