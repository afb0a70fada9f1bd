// The client's command line: the input, split at NUL bytes, is the argument list
// after the program's name. It goes through the start-up's own steps (the password
// wipe, the options, their reading into the runner) without ending the process.
// A password given on the line must not stay readable in the argument vector, and
// what the client prints for a line the parser refuses must be one printable line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <QCommandLineParser>
#include <QStringList>

#include <command_line.h>
#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <utilities/runner.h>

namespace {

std::vector<std::string> arguments_of(std::uint8_t const* data, std::size_t size) {
    std::vector<std::string> arguments{"table_client"};
    std::string const text(reinterpret_cast<char const*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t const end = std::min(text.find('\0', start), text.size());
        arguments.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return arguments;
}

// Where the line carries a password value: (argument, offset of the value).
std::vector<std::pair<std::size_t, std::size_t>> password_places(
    std::vector<std::string> const& arguments) {
    std::string const option = "--password";
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        std::string const& argument = arguments[index];
        if (argument == option && index + 1 < arguments.size()) {
            places.emplace_back(++index, 0);
        } else if (argument.compare(0, option.size() + 1, option + "=") == 0) {
            places.emplace_back(index, option.size() + 1);
        }
    }
    return places;
}

// Every character of a password value reads '*' after the wipe (the value ends at
// the argument's first NUL, as the process sees it).
void check_wiped(std::vector<char*> const& argv,
                 std::vector<std::pair<std::size_t, std::size_t>> const& places) {
    for (auto const& [index, offset] : places) {
        for (char const* value = argv[index] + offset; *value != '\0'; ++value) {
            if (*value != '*') {
                fuzz_support::fail("a password stays readable in the arguments", argv[index]);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    std::vector<std::string> arguments = arguments_of(data, size);
    QStringList line;
    for (std::string const& argument : arguments) {
        line << QString::fromLocal8Bit(argument.data(), static_cast<int>(argument.size()));
    }
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    auto const places = password_places(arguments);
    client::wipe_password_arguments(static_cast<int>(argv.size()), argv.data());
    check_wiped(argv, places);

    QCommandLineParser parser;
    client::add_options(parser);
    if (!parser.parse(line)) {
        fuzz_support::check_printable(client::refusal_message(parser),
                                      "the refusal of a command line");
        return 0;
    }
    frontend::utilities::runner runner;
    client::apply_options(parser, runner);
    return 0;
}
