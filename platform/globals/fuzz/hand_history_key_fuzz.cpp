// The hand-history key setting's text, as the environment or the settings file gives
// it. A key that reads must be the number Qt's reading of the same text gave, so that
// files written under the key so far still open; a text that does not read must say
// why in one printable line that quotes none of it, since it may be a near-miss of the
// real key.
#include <cstddef>
#include <cstdint>
#include <string>

#include <QString>

#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <globals/simple_crypt.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    QString const text =
        QString::fromUtf8(reinterpret_cast<char const*>(data), static_cast<int>(size));
    SimpleCrypt::key_reading const reading = SimpleCrypt::read_key(text);
    bool is_number = false;
    quint64 const qt_key = text.trimmed().toULongLong(&is_number, 0);
    if (reading.key.has_value() != is_number || (is_number && *reading.key != qt_key)) {
        fuzz_support::fail("the key reads otherwise than it always did",
                           text.toUtf8().toStdString());
    }
    if (reading.key) {
        return 0;
    }
    fuzz_support::check_printable(reading.problem, "the key's problem is no printable line");
    // The fixed phrases and a place number: nothing of the value's own characters.
    for (char const character : reading.problem) {
        bool const is_phrase = (character >= 'a' && character <= 'z') || character == ' ' ||
                               (character >= '0' && character <= '9');
        if (!is_phrase) {
            fuzz_support::fail("the key's problem quotes the value", reading.problem);
        }
    }
    return 0;
}
