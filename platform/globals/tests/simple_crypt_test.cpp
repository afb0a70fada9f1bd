/*
 * Checks that SimpleCrypt gives back the text it sealed, refuses text that was altered or sealed
 * under another key, and reads its numeric key strictly. A decryption that fails returns empty
 * text and leaves the reason in lastError, so the tests look at both after each refusal. Key
 * reading is tested first on plain text through read_key, then through an environment variable
 * with a default. The last test changes that variable for the whole process and clears it again at
 * its end.
 */
#include <globals/simple_crypt.h>

#include <optional>

#include <gtest/gtest.h>

TEST(SimpleCrypt, RoundTripsUnicodeText) {
    SimpleCrypt cipher(0x0123456789abcdefULL);
    // The card suits lie outside Latin-1, so a cipher that narrowed the text to one byte a
    // character would fail the round trip.
    QString const text = QString::fromUtf8("hand 42: A\u2660 K\u2665, pot 12.5");
    QString const sealed = cipher.encryptToString(text);
    EXPECT_NE(sealed, text);
    EXPECT_EQ(cipher.decryptToString(sealed), text);
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::no_error);
    // A fresh nonce each time: the same text never seals the same way twice.
    EXPECT_NE(cipher.encryptToString(text), sealed);
}

TEST(SimpleCrypt, EmptyTextStaysEmpty) {
    SimpleCrypt cipher(7);
    // No text gives no sealed text at all, not even a nonce. An empty result from decryption is
    // therefore ambiguous by itself, and lastError is what tells empty input from a refusal.
    EXPECT_TRUE(cipher.encryptToString(QString()).isEmpty());
    EXPECT_TRUE(cipher.decryptToString(QString()).isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::no_error);
}

TEST(SimpleCrypt, RefusesMalformedOrTamperedText) {
    SimpleCrypt cipher(7);
    QString const sealed = cipher.encryptToString("secret");

    EXPECT_TRUE(cipher.decryptToString("not base64 !!").isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::malformed_text);
    // This is valid Base64 for the three bytes 1, 2 and 3, yet it counts as malformed: that error
    // covers more than characters outside the alphabet.
    EXPECT_TRUE(cipher.decryptToString("AQID").isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::malformed_text);

    // The change is made to the decoded bytes, flipping the lowest bit of the last one, and the
    // result is encoded again. The Base64 stays well formed, so the refusal has to come from the
    // integrity check.
    QByteArray bytes = QByteArray::fromBase64(sealed.toLatin1());
    bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 1);
    EXPECT_TRUE(cipher.decryptToString(QString::fromLatin1(bytes.toBase64())).isEmpty());
    EXPECT_EQ(cipher.lastError(), SimpleCrypt::integrity_failed);

    // A wrong key gives the same error as altered text, so callers cannot tell the two apart by
    // lastError.
    SimpleCrypt other_key(8);
    EXPECT_TRUE(other_key.decryptToString(sealed).isEmpty());
    EXPECT_EQ(other_key.lastError(), SimpleCrypt::integrity_failed);
}

// Every key read as before (Qt's reading of a number in any base gave the keys stored
// so far); what is no key is told by place, never by its characters.
TEST(SimpleCrypt, ReadsAKeyAsKeysWereAlwaysReadAndTellsWhatIsWrongWithOther) {
    struct key_case {
        char const* name;
        char const* text;
        // Optional because 0 is itself a valid key; no number could stand for "no key".
        std::optional<quint64> key;
        char const* problem;
    };
    quint64 const largest = 18446744073709551615ULL;
    // Places count from 1 and include leading white space and prefixes: in "  12a" the "a" is at
    // place 5, in "0x1g" the "g" is at place 4. A leading 0 means octal, so "0123" is 64 + 16 + 3
    // = 83 and the 8 in "089" is refused at place 2.
    key_case const cases[] = {
        {"decimal", "12345", 12345, ""},
        {"white space around", " \t42\n", 42, ""},
        {"plus sign", "+7", 7, ""},
        {"hexadecimal", "0x10", 16, ""},
        {"hexadecimal in capitals", "+0XfF", 255, ""},
        {"octal after a leading 0", "0123", 83, ""},
        {"zero", "0", 0, ""},
        {"largest decimal", "18446744073709551615", largest, ""},
        {"largest hexadecimal", "0xffffffffffffffff", largest, ""},
        {"largest octal", "01777777777777777777777", largest, ""},
        {"empty", "", std::nullopt, "is empty"},
        {"white space only", " \t ", std::nullopt, "holds only white space"},
        {"past the largest decimal", "18446744073709551616", std::nullopt,
         "is past the largest number"},
        {"past the largest hexadecimal", "0x10000000000000000", std::nullopt,
         "is past the largest number"},
        {"stray letter", "12345678901234567890x", std::nullopt,
         "holds a character that is no digit at place 21"},
        {"leading white space counts", "  12a", std::nullopt,
         "holds a character that is no digit at place 5"},
        {"minus sign", "-5", std::nullopt, "holds a character that is no digit at place 1"},
        {"space inside", "12 34", std::nullopt, "holds a character that is no digit at place 3"},
        {"group separator", "1,000", std::nullopt, "holds a character that is no digit at place 2"},
        {"eight in octal", "089", std::nullopt,
         "holds a character that is no octal digit at place 2"},
        {"g in hexadecimal", "0x1g", std::nullopt,
         "holds a character that is no hexadecimal digit at place 4"},
        {"Arabic-Indic digits", "\u0661\u0662", std::nullopt,
         "holds a character that is no digit at place 1"},
        {"prefix alone", "0x", std::nullopt, "holds no digits"},
        {"sign alone", "+", std::nullopt, "holds no digits"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        QString const text = QString::fromUtf8(c.text);
        SimpleCrypt::key_reading const reading = SimpleCrypt::read_key(text);
        EXPECT_EQ(reading.key, c.key);
        EXPECT_EQ(reading.problem, c.problem);
        bool is_number = false;
        // Base 0 lets Qt choose the base from the prefix. Running it on each case, refused ones
        // included, shows that read_key accepts just what this older reading accepts.
        quint64 const read_before = text.trimmed().toULongLong(&is_number, 0);
        EXPECT_EQ(is_number, c.key.has_value());
        // Qt returns 0 for text that is no number, so the value means something only when
        // is_number is set.
        if (is_number) {
            EXPECT_EQ(read_before, c.key);
        }
    }
}

// The setting holds the key; the default counts only where the setting is absent, or
// empty or blank, as templates hold it.
TEST(SimpleCrypt, TheDefaultKeyStandsOnlyForAnAbsentSetting) {
    struct setting_case {
        char const* name;
        char const* value;  // null: unset
        std::optional<quint64> key;
        char const* problem;
    };
    // The default, 99, differs from the written key, so a result shows where it came from. Faulty
    // text must give no key instead of 99, or a mistyped key would silently be replaced by the
    // default.
    setting_case const cases[] = {
        {"absent", nullptr, 99, ""},
        {"a key", "0x10", 16, ""},
        {"empty", "", 99, ""},
        {"blank", " \t ", 99, ""},
        {"sign alone", " + ", std::nullopt,
         "The setting TABLE_CLIENT_TEST_CIPHER_KEY holds no digits; it takes a number from 0 "
         "to 18446744073709551615: decimal digits, or 0x and hexadecimal digits, or 0 and "
         "octal digits"},
        {"one stray character", "98765x", std::nullopt,
         "The setting TABLE_CLIENT_TEST_CIPHER_KEY holds a character that is no digit at place "
         "6; it takes a number from 0 to 18446744073709551615: decimal digits, or 0x and "
         "hexadecimal digits, or 0 and octal digits"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value == nullptr) {
            // Clears whatever the process was started with, so that the absent case does not
            // depend on the environment.
            qunsetenv("TABLE_CLIENT_TEST_CIPHER_KEY");
        } else {
            qputenv("TABLE_CLIENT_TEST_CIPHER_KEY", c.value);
        }
        // The setting is named here without the TABLE_CLIENT_ prefix its variable carries. Each
        // case changes the variable, so the lookup has to see its current value and not one kept
        // from an earlier call.
        EXPECT_EQ(SimpleCrypt::key_setting("TEST_CIPHER_KEY", 99), c.key);
        EXPECT_EQ(SimpleCrypt::key_setting_problem("TEST_CIPHER_KEY"), c.problem);
    }
    // The loop uses only EXPECT checks, which do not leave the test, so a mismatch still reaches
    // this cleanup and later tests do not find "98765x" set.
    qunsetenv("TABLE_CLIENT_TEST_CIPHER_KEY");
}
