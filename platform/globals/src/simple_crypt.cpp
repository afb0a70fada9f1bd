/*
 * Encrypts and decrypts text with libsodium's secret-key box, under a key hashed from a 64-bit
 * number, and reads that number from a setting. Encryption packs a version byte, the nonce and the
 * sealed bytes into Base64; decryption takes the same layout apart and notes the reason for a
 * refusal in m_last_error. On the settings side, key_setting and key_setting_problem share one
 * lookup and one parser, so the key and the message about it follow the same rules.
 */
#include <globals/simple_crypt.h>

#include <sodium.h>

#include <limits>

#include <QByteArray>

#include <fmt/format.h>

#include <globals/config.h>

namespace {

constexpr unsigned char format_version = 1;

constexpr char key_forms[] =
    "it takes a number from 0 to 18446744073709551615: decimal digits, or 0x and "
    "hexadecimal digits, or 0 and octal digits";

// The value of an ASCII digit in `base`, or -1.
int digit_value(QChar character, int base) {
    ushort const code = character.unicode();
    int value = -1;
    if (code >= '0' && code <= '9') {
        value = code - '0';
    } else if (code >= 'a' && code <= 'f') {
        value = code - 'a' + 10;
    } else if (code >= 'A' && code <= 'F') {
        value = code - 'A' + 10;
    }
    return value < base ? value : -1;
}

struct key_setting_reading {
    globals::setting_source source = globals::setting_source::absent;
    SimpleCrypt::key_reading reading;
};

// The key setting `name`, where an empty or blank value counts as absent, in the
// environment as in the file: installations whose templates hold it empty wrote their
// files under the built-in key before values were checked, and those files must keep
// opening; a variable a shell left empty must not hide the file's key.
key_setting_reading read_key_setting(QString const& name) {
    globals::setting const setting =
        globals::read_setting(name, globals::blank_value::counts_as_absent);
    if (!setting.problem.empty()) {
        return {setting.source, {std::nullopt, setting.problem}};
    }
    if (setting.source == globals::setting_source::absent) {
        return {};
    }
    return {setting.source, SimpleCrypt::read_key(setting.value)};
}

bool sodium_ready() {
    // sodium_init gives 0 or 1 on success and -1 on failure. The first result is kept for the
    // whole process, so a failure is not retried.
    static bool const is_ready = sodium_init() >= 0;
    return is_ready;
}

}  // namespace

SimpleCrypt::SimpleCrypt(quint64 key) {
    static_assert(sizeof m_key == crypto_secretbox_KEYBYTES, "the key fills one secretbox key");
    sodium_ready();
    unsigned char key_bytes[8];
    // The lowest byte goes first on any machine, so one number gives the same key everywhere:
    // 0x0102 becomes 02, 01 and six zero bytes. Another order would leave existing texts
    // unreadable.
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
    // The nonce takes 24 bytes and the tag 16, so a message of 5 UTF-8 bytes makes 1 + 24 + 16 + 5
    // = 46 bytes before Base64.
    QByteArray sealed(1 + crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                      '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    out[0] = format_version;
    unsigned char* nonce = out + 1;
    // A nonce must not repeat under one key. Drawing a new one each time also makes equal texts
    // encrypt differently.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                          reinterpret_cast<unsigned char const*>(message.constData()),
                          static_cast<unsigned long long>(message.size()), nonce, m_key);
    return QString::fromLatin1(sealed.toBase64());
}

// An empty result can mean empty input or a refusal; m_last_error tells them apart.
QString SimpleCrypt::decryptToString(QString const& cipher_text) {
    m_last_error = no_error;
    if (cipher_text.isEmpty()) {
        return QString();
    }
    auto const decoded = QByteArray::fromBase64Encoding(
        cipher_text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    int const header = 1 + crypto_secretbox_NONCEBYTES;
    // The size is tested before byte 0 is read and before the tag length is subtracted below:
    // under 41 bytes the text is malformed.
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

SimpleCrypt::key_reading SimpleCrypt::read_key(QString const& text) {
    int begin = 0;
    int end = text.size();
    while (begin < end && text[begin].isSpace()) {
        ++begin;
    }
    while (end > begin && text[end - 1].isSpace()) {
        --end;
    }
    if (text.isEmpty()) {
        return {std::nullopt, "is empty"};
    }
    if (begin == end) {
        return {std::nullopt, "holds only white space"};
    }
    int place = text[begin] == '+' ? begin + 1 : begin;
    int base = 10;
    char const* digit_name = "digit";
    // A lone "0" stays decimal, since a prefix needs a character after it. "017" is read as octal
    // 15, and "0x" leaves no digits and is refused below.
    if (end - place > 1 && text[place] == '0') {
        bool const is_hexadecimal = text[place + 1] == 'x' || text[place + 1] == 'X';
        base = is_hexadecimal ? 16 : 8;
        digit_name = is_hexadecimal ? "hexadecimal digit" : "octal digit";
        place += is_hexadecimal ? 2 : 1;
    }
    if (place == end) {
        return {std::nullopt, "holds no digits"};
    }
    quint64 key = 0;
    for (; place < end; ++place) {
        int const digit = digit_value(text[place], base);
        if (digit < 0) {
            // Every character before this one is a single UTF-16 unit: the index counts
            // characters.
            return {std::nullopt, fmt::format("holds a character that is no {} at place {}",
                                              digit_name, place + 1)};
        }
        // The test comes before the multiplication, which could wrap. For 18446744073709551616 the
        // key is 1844674407370955161 at the last digit 6, above the limit (max - 6) / 10 =
        // 1844674407370955160, so it is refused; a last digit 5 raises the limit by one and
        // passes.
        if (key > (std::numeric_limits<quint64>::max() - static_cast<quint64>(digit)) /
                      static_cast<quint64>(base)) {
            return {std::nullopt, "is past the largest number"};
        }
        key = key * static_cast<quint64>(base) + static_cast<quint64>(digit);
    }
    return {key, std::string()};
}

// The default stands in only for an absent setting. One that is present but unreadable gives
// nullopt, so a mistyped key does not silently become the default.
std::optional<quint64> SimpleCrypt::key_setting(QString const& name, quint64 default_key) {
    key_setting_reading const found = read_key_setting(name);
    if (found.source == globals::setting_source::absent) {
        return default_key;
    }
    return found.reading.key;
}

std::string SimpleCrypt::key_setting_problem(QString const& name) {
    key_setting_reading const found = read_key_setting(name);
    if (found.source == globals::setting_source::absent || found.reading.key) {
        return std::string();
    }
    return fmt::format("The setting {} {}; {}", globals::setting_name(name, found.source),
                       found.reading.problem, key_forms);
}
