#include <protocol/json_text.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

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

std::vector<std::string> sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

// The object's names as Qt's document holds them, in UTF-8.
std::vector<std::string> held_keys(QJsonObject const& object) {
    std::vector<std::string> keys;
    for (QString const& key : object.keys()) {
        keys.push_back(key.toStdString());
    }
    return sorted(keys);
}

// U+FFFD, as a name without escapes gives it.
std::string const replacement = "\xEF\xBF\xBD";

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

// Qt's parser reads an escaped surrogate without its other half as U+FFFD beside a
// name without escapes and as itself beside one with, so that it takes two names for
// one where their characters differ: a name with one is refused. Its document holds a
// name without escapes without a leading byte-order mark, and would show two names
// as one: such a pair is refused too. Names it keeps apart are let through, and it
// keeps each of them, under the names the check read.
TEST(JsonText, RefusesNamesTheParserWouldTakeForOne) {
    struct name_case {
        char const* name;
        std::string text;
        std::string fault;
        int members = 0;  // of the object, where the text is let through
    };
    std::string const unpaired = "member \"" + replacement + "\" holds an unpaired surrogate";
    name_case const cases[] = {
        {"a lone high surrogate beside U+FFFD", R"({"\ud800":1,")" + replacement + R"(":2})",
         unpaired},
        {"a lone low surrogate beside U+FFFD", R"({"\udc00":1,")" + replacement + R"(":2})",
         unpaired},
        {"a lone surrogate after a letter beside the letter and U+FFFD",
         R"({"x\ud800":1,"x)" + replacement + R"(":2})",
         "member \"x" + replacement + "\" holds an unpaired surrogate"},
        {"a reversed surrogate pair beside two U+FFFD",
         R"({"\udc00\ud800":1,")" + replacement + replacement + R"(":2})",
         "member \"" + replacement + replacement + "\" holds an unpaired surrogate"},
        {"a lone surrogate before a letter beside U+FFFD and the letter",
         R"({"\ud800x":1,")" + replacement + R"(x":2})",
         "member \"" + replacement + "x\" holds an unpaired surrogate"},
        {"a lone surrogate alone, deep down", R"([{"a":[{"\udfff":1}]}])", unpaired},
        {"a high surrogate before an escape that is no low one", R"({"\ud800\u0041":1})",
         "member \"" + replacement + "A\" holds an unpaired surrogate"},
        {"a surrogate pair beside its own bytes", "{\"\\ud83c\\udca1\":1,\"\xf0\x9f\x82\xa1\":2}",
         "member \"\xf0\x9f\x82\xa1\" named twice"},
        {"U+FFFD escaped beside its own bytes", R"({"\ufffd":1,")" + replacement + R"(":2})",
         "member \"" + replacement + "\" named twice"},
        {"a byte-order mark beside its escape",
         "{\"\xEF\xBB\xBF"
         "a\":1,\"\\ufeffa\":2}",
         R"(member "\ufeffa" named twice)"},
        // A name without escapes is held without a leading byte-order mark, so the
        // document shows and writes both as one name.
        {"a byte-order mark beside the empty name", "{\"\xEF\xBB\xBF\":1,\"\":2}",
         R"(member "\ufeff" named twice)"},
        {"a byte-order mark beside the bare name",
         "{\"\xEF\xBB\xBF"
         "a\":1,\"a\":2}",
         R"(member "\ufeffa" named twice)"},
        {"the bare name beside a byte-order mark and a letter that is no ASCII",
         "[{\"x\":{\"\xC3\xA9\":1,\"\xEF\xBB\xBF\xC3\xA9\":2}}]",
         "member \"\\ufeff\xC3\xA9\" named twice"},
        {"two byte-order marks beside one that is escaped",
         "{\"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\":1,\"\\ufeffa\":2}",
         R"(member "\ufeff\ufeffa" named twice)"},
        {"a byte-order mark before an escape beside the same without escape",
         "{\"\xEF\xBB\xBF\\u0061\":1,\"\xEF\xBB\xBF"
         "a\":2}",
         R"(member "\ufeffa" named twice)"},
        {"surrogate pairs alone", R"({"\ud83c\udca1":1,"\udbff\udfff":2})", "", 2},
        {"lone surrogates in texts", R"({"a":"\ud800","b":["\udc00","\udc00\ud800"]})", "", 2},
        // A name with an escape keeps its mark, wherever the mark stands.
        {"a byte-order mark before an escape beside the bare name",
         "{\"\xEF\xBB\xBF\\u0061\":1,\"a\":2}", "", 2},
        {"an escaped byte-order mark beside the bare name", R"({"\ufeffa":1,"a":2})", "", 2},
        {"a byte-order mark after the name beside the bare name", "{\"a\xEF\xBB\xBF\":1,\"a\":2}",
         "", 2},
        {"two byte-order marks beside one",
         "{\"\xEF\xBB\xBF\xEF\xBB\xBF"
         "a\":1,\"\xEF\xBB\xBF"
         "a\":2}",
         "", 2},
    };
    for (name_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::utilities::json_text_fault(c.text), c.fault);
        EXPECT_EQ(protocol::utilities::is_parsable_json_text(c.text), c.fault.empty());
        std::optional<std::vector<std::vector<std::string>>> const read =
            protocol::utilities::json_member_names(c.text);
        EXPECT_EQ(read.has_value(), c.fault.empty());
        if (c.fault.empty()) {
            QJsonDocument const document =
                QJsonDocument::fromJson(QByteArray(c.text.data(), static_cast<int>(c.text.size())));
            EXPECT_EQ(document.object().size(), c.members);
            ASSERT_TRUE(read.has_value());
            ASSERT_EQ(read->size(), 1u);
            EXPECT_EQ(sorted(read->front()), held_keys(document.object()));
        }
    }
}

// With such names the text's syntax error is still told where Qt's parser finds it
// (the offsets are the parser's own on each text), also where it stops at a name
// that is no UTF-8 or that an unknown escape makes so.
TEST(JsonText, TellsTheParsersSyntaxErrorBesideNamesItWouldTakeForOne) {
    struct fault_case {
        char const* name;
        std::string text;
        std::string fault;
    };
    fault_case const cases[] = {
        {"a lone surrogate beside U+FFFD, then a missing comma",
         R"({"\ud800":{"x":1},")" + replacement + R"(":2 "b":3})",
         "unterminated object at offset 27"},
        {"a lone surrogate after a letter, then a missing comma",
         R"({"x\ud800":[1],"x)" + replacement + R"(":{} "b":3})",
         "unterminated object at offset 26"},
        {"a reversed pair beside two U+FFFD, then a comma with nothing after",
         R"({"\udc00\ud800":{},")" + replacement + replacement + R"(":2,})",
         "object is missing after a comma at offset 31"},
        {"a name given twice with a lone surrogate, then garbage",
         R"({"":{},"\ud800":1,"\ud800":2 }x)", "garbage at the end of the document at offset 30"},
        // Closed, the inner object would lose the value of the name given again.
        {"an inner object with a lone surrogate beside U+FFFD, then a missing comma",
         R"({"a":{"\ud800":{"x":1},")" + replacement + R"(":2},"b":3 "c":4})",
         "unterminated object at offset 39"},
        {"U+FFFD escaped, then a byte that is no UTF-8", "{\"\\ufffd\":1,\"\xFF\":2}",
         "invalid UTF8 string at offset 13"},
        {"a lone surrogate before a byte that is no UTF-8", "{\"\\ud800\xFF\":1}",
         "invalid UTF8 string at offset 8"},
        {"an inner lone surrogate before a cut character", "{\"a\":{\"\\udc00\xC3\":1}}",
         "invalid UTF8 string at offset 13"},
        {"an unknown escape of a character's first byte", "{\"\\\xC3\xA9\":1}",
         "invalid UTF8 string at offset 4"},
        // The parser reads "\<FF>" as U+D7BF and an unpaired low surrogate.
        {"an unknown escape of a byte beside what the parser takes it for, then a missing comma",
         "{\"\\\xFF\":{},\"\xED\x9E\xBF" + replacement + "\":2 \"b\":3}",
         "unterminated object at offset 21"},
    };
    for (fault_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::utilities::json_text_fault(c.text), c.fault);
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
        {"a lone surrogate beside a line end", R"({"\n\ud800":1})",
         "member \"\\n" + replacement + "\" holds an unpaired surrogate"},
        {"a long name cut before a character that would pass 64 bytes",
         "{\"" + long_name + "\":1,\"" + long_name + "\":2}",
         "member \"" + std::string(63, 'n') + "...\" (65 bytes) named twice"},
    };
    for (shown_case const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(protocol::utilities::json_text_fault(c.text), c.fault);
    }
}
