#pragma once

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

    // The key is a setting: the number stored under `name` (decimal or 0x-hex),
    // else `default_key`.
    static quint64 key_setting(QString const& name, quint64 default_key);

private:
    unsigned char m_key[32];
    int m_last_error = no_error;
};
