#include <globals/simple_crypt.h>

#include <sodium.h>

#include <QByteArray>

#include <globals/config.h>

namespace {

constexpr unsigned char format_version = 1;

bool sodium_ready() {
    static bool const is_ready = sodium_init() >= 0;
    return is_ready;
}

}  // namespace

SimpleCrypt::SimpleCrypt(quint64 key) {
    static_assert(sizeof m_key == crypto_secretbox_KEYBYTES, "the key fills one secretbox key");
    sodium_ready();
    unsigned char key_bytes[8];
    for (int i = 0; i < 8; ++i) {
        key_bytes[i] = static_cast<unsigned char>(key >> (8 * i));
    }
    crypto_generichash(m_key, sizeof m_key, key_bytes, sizeof key_bytes, nullptr, 0);
    sodium_memzero(key_bytes, sizeof key_bytes);
}

QString SimpleCrypt::encryptToString(QString const& plain_text) {
    m_last_error = no_error;
    if (plain_text.isEmpty() || !sodium_ready()) {
        return QString();
    }
    QByteArray const message = plain_text.toUtf8();
    QByteArray sealed(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = format_version;
    unsigned char* nonce = out + 1;
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<unsigned char const*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, m_key);
    return QString::fromLatin1(sealed.toBase64());
}

QString SimpleCrypt::decryptToString(QString const& cipher_text) {
    m_last_error = no_error;
    if (cipher_text.isEmpty()) {
        return QString();
    }
    auto const decoded = QByteArray::fromBase64Encoding(
        cipher_text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    int const header = 1 + crypto_secretbox_NONCEBYTES;
    if (!decoded || decoded.decoded.size() < header + static_cast<int>(crypto_secretbox_MACBYTES) ||
        static_cast<unsigned char>(decoded.decoded[0]) != format_version || !sodium_ready()) {
        m_last_error = malformed_text;
        return QString();
    }
    auto const* in = reinterpret_cast<unsigned char const*>(decoded.decoded.constData());
    int const sealed_size = decoded.decoded.size() - header;
    QByteArray plain(sealed_size - static_cast<int>(crypto_secretbox_MACBYTES), '\0');
    if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()), in + header,
                                   static_cast<unsigned long long>(sealed_size), in + 1,
                                   m_key) != 0) {
        m_last_error = integrity_failed;
        return QString();
    }
    return QString::fromUtf8(plain);
}

quint64 SimpleCrypt::key_setting(QString const& name, quint64 default_key) {
    QString const text = globals::config_value(name).trimmed();
    bool is_number = false;
    quint64 const key = text.toULongLong(&is_number, 0);
    return is_number ? key : default_key;
}
