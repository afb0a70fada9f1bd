// Table scripts played as the client plays its standard input: the four directors
// loaded from the folder they are built in, every line through the script player
// onto a fresh table session. A bad line must give one line on standard error and
// leave the player able to go on; nothing may crash or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include <fuzz_support/reading.h>
#include <gui/table_script.h>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::string const input(reinterpret_cast<char const*>(data), size);
    std::size_t errors = 0;
    std::size_t lines = 0;
    {
        frontend::gui::table_script_player player(
            DIRECTOR_FOLDER, [](std::string const&) {},
            [&errors](std::string const&) { ++errors; });
        std::size_t start = 0;
        while (start < input.size()) {
            std::size_t end = input.find('\n', start);
            if (end == std::string::npos) {
                end = input.size();
            }
            std::size_t const before = errors;
            player.play(input.substr(start, end - start));
            ++lines;
            // The start-up may report the directors it could not bind.
            if (errors - before > (lines == 1 ? 5u : 1u)) {
                fuzz_support::fail("one line gave more than one error line",
                                   input.substr(start, end - start));
            }
            start = end + 1;
        }
    }
    return 0;
}
