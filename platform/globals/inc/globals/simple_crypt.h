#pragma once

#include <optional>
#include <string>

#include <QString>
#include <QtGlobal>

// The cipher of the poker hand history: authenticated encryption (libsodium's
// secretbox) under a key derived from a 64-bit number. Text out is base64.
class SimpleCrypt {
public:
    enum error : int { no_error = 0, malformed_text = 1, integrity_failed = 2 };

    explicit SimpleCrypt(quint64 key);

    // Empty text gives empty text.
    QString encryptToString(QString const& plain_text);
    // Empty on malformed text (error 1) or a wrong key or changed byte (error 2).
    QString decryptToString(QString const& cipher_text);
    int lastError() const { return m_last_error; }

    // A key as a setting holds it: the key, or what is wrong with the text, told without
    // its characters ("is empty", "holds a character that is no digit at place 3"): a
    // text one character off a key gives most of that key away.
    struct key_reading {
        std::optional<quint64> key;
        std::string problem;
    };
    // A number from 0 to 2^64 - 1 with white space around and an optional "+": decimal
    // digits, "0x" and hexadecimal ones, or "0" and octal ones, as keys have always been
    // read; files written under a key only open under the same number.
    static key_reading read_key(QString const& text);

    // The key stored under the setting `name`: `default_key` only when the setting is
    // absent, which an empty or blank value counts as, in the environment as in the
    // settings file (an empty environment variable leaves the file's key to count);
    // none when its value is no key or cannot be read.
    static std::optional<quint64> key_setting(QString const& name, quint64 default_key);
    // One line for the user when the setting `name` holds no key: the setting, what is
    // wrong with its value and what it takes, never the value. "" when the setting
    // counts as absent or holds a key.
    static std::string key_setting_problem(QString const& name);

private:
    unsigned char m_key[32];
    int m_last_error = no_error;
};
