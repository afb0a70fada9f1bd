#pragma once

#include <cstdint>
#include <string>

#include <QString>

class QCommandLineParser;

namespace frontend::utilities {
class runner;
}

namespace client {

// Read from the command line once during start-up.
extern std::int32_t restart_counter;  // "reopen_number"; 0 when absent or not a number
extern bool is_development;           // "development"

// Adds the client's seven options: "r"/"reopen_number", "update", "development",
// "log", "username", "password", "timeout".
void add_options(QCommandLineParser& parser);

// Reads the parsed options into the values above and into `runner`; switches
// logging on and logs the version line with "development" or "log". The user
// name, password and time-out count only with "development", the first two only
// together. The password's bytes are wiped from every copy made here.
void apply_options(QCommandLineParser const& parser, frontend::utilities::runner& runner);

// What the client prints on standard error for a command line the parser refuses:
// "Vantorin: " and Qt's words, the options they quote escaped as
// globals::escaped_text shows them.
std::string refusal_message(QCommandLineParser const& parser);

// The single-instance key: a fixed prefix, the partner id, ":" and the package id.
std::string instance_key(QString const& partner_id, QString const& package_id);

// Overwrites the value of "--password" in the argument vector, so that it does
// not stay readable in the process's command line.
void wipe_password_arguments(int argc, char** argv);

// Names the application, reads the command line, claims the single-instance key
// and runs update mode when asked. Ends the process when the key is held by
// another client (code 1), when Qt's parser refuses the line (code 1, after its
// refusal_message on standard error) and after an update (code 0).
void parse_command_line(int& argc, char** argv);

}  // namespace client
