/*
 * Turns the process's arguments into start-up settings and clears the password behind them.
 * parse_command_line drives the rest: it takes Qt's copy of the arguments, masks the password in
 * argv, parses, lets apply_options fill the globals and the runner, and only then claims the
 * instance key and looks at "update". The order matters, since each wipe overwrites characters in
 * place and so must follow the last read of them.
 */
#include "command_line.h"

#include <string.h>  // explicit_bzero

#include <cstring>
#include <iostream>

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <globals/logger.h>
#include <globals/outside_text.h>
#include <utilities/config_property.h>
#include <utilities/runner.h>

#include "process.h"
#include "update.h"

namespace client {

std::int32_t restart_counter = 0;
bool is_development = false;

namespace {

constexpr char instance_key_prefix[] = "Qm7vTzXh3pLa9&^nwR";
constexpr char application_name[] = "Vantorin";
constexpr char password_option[] = "--password";

// Text that is no whole decimal number, or one too large for an int, gives 0: "12" reads as 12,
// "12x" and an empty value as 0.
int read_decimal(QString const& text) {
    bool is_number = false;
    int const value = text.toInt(&is_number, 10);
    return is_number ? value : 0;
}

// Overwrites a string's characters in place, in every copy that shares them (the
// parser keeps the value it handed out).
void wipe(QString const& text) {
    // Writing through constData() avoids the detach that data() would make on a shared string,
    // which would clear a fresh copy and leave the others readable.
    explicit_bzero(const_cast<QChar*>(text.constData()), sizeof(QChar) * text.size());
}

void wipe(QStringList const& texts) {
    for (QString const& text : texts) {
        wipe(text);
    }
}

// Keeps the length and the closing NUL: "abc" becomes "***".
void wipe(char* text) {
    for (; *text != '\0'; ++text) {
        *text = '*';
    }
}

void pass_password(QString const& password, frontend::utilities::runner& runner) {
    // The conversions make two more copies of the password, the UTF-8 bytes and the std::string;
    // both are zeroed once the runner has been given it.
    QByteArray utf8 = password.toUtf8();
    std::string text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    runner.set_password(text);
    explicit_bzero(text.data(), text.size());
    explicit_bzero(utf8.data(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace

void add_options(QCommandLineParser& parser) {
    parser.addOption({{"r", "reopen_number"}, QString(), "reopen_number"});
    parser.addOption(QCommandLineOption("update"));
    parser.addOption(QCommandLineOption("development"));
    parser.addOption(QCommandLineOption("log"));
    parser.addOption({"username", QString(), "username"});
    parser.addOption({"password", QString(), "password"});
    parser.addOption({"timeout", QString(), "timeout"});
}

void apply_options(QCommandLineParser const& parser, frontend::utilities::runner& runner) {
    is_development = parser.isSet("development");
    restart_counter = read_decimal(parser.value("reopen_number"));
    runner.set_development(is_development);
    if (is_development) {
        if (parser.isSet("timeout")) {
            runner.set_timeout(read_decimal(parser.value("timeout")));
        }
        if (parser.isSet("username") && parser.isSet("password")) {
            runner.set_username(parser.value("username").toStdString());
            pass_password(parser.value("password"), runner);
        }
    }
    // Outside the development branch, because a password given without "development" is ignored
    // but still has to be cleared. It must come after pass_password, which reads the same
    // characters.
    if (parser.isSet("password")) {
        wipe(parser.value("password"));
    }
    if (is_development || parser.isSet("log")) {
        globals::logging_enabled = true;
        std::string const version =
            frontend::utilities::get_config_property("VERSION").toStdString();
        globals::logger->info("frontend version: {}", globals::escaped_text(version));
    }
}

std::string refusal_message(QCommandLineParser const& parser) {
    return std::string(application_name) + ": " +
           globals::escaped_text(parser.errorText().toStdString());
}

std::string instance_key(QString const& partner_id, QString const& package_id) {
    return instance_key_prefix + partner_id.toStdString() + ":" + package_id.toStdString();
}

void wipe_password_arguments(int argc, char** argv) {
    // sizeof counts the closing NUL, so this is 10. In "--password=abc" index 10 holds '=' and the
    // value starts at 11; "--passwords" has 's' there and is left alone.
    std::size_t const option_length = sizeof password_option - 1;
    for (int index = 1; index < argc; ++index) {
        char* const argument = argv[index];
        if (std::strcmp(argument, password_option) == 0 && index + 1 < argc) {
            // Stepping over the value keeps a password that itself reads "--password" from being
            // taken as another option.
            wipe(argv[++index]);
        } else if (std::strncmp(argument, password_option, option_length) == 0 &&
                   argument[option_length] == '=') {
            wipe(argument + option_length + 1);
        }
    }
}

void parse_command_line(int& argc, char** argv) {
    QCoreApplication::setOrganizationName("Quarrystone");
    QCoreApplication::setOrganizationDomain("quarrystone.example");
    QCoreApplication::setApplicationName(application_name);
    QCoreApplication const application(argc, argv);

    // Qt reads the arguments from argv itself: take them once, then wipe the
    // password there before anything else can show it.
    QStringList arguments = QCoreApplication::arguments();
    wipe_password_arguments(argc, argv);

    QCommandLineParser parser;
    add_options(parser);
    // Not process(): it prints the refusal itself, with the options it names raw.
    if (!parser.parse(arguments)) {
        std::cerr << refusal_message(parser) << std::endl;
        exit_client(1);
    }
    apply_options(parser, runner);
    // Only after apply_options: the parser's values may share these strings, and zeroing them
    // earlier could hand the runner an empty-looking password.
    wipe(arguments);

    std::string const key = instance_key(frontend::utilities::get_config_property("PARTNER_ID"),
                                         frontend::utilities::get_config_property("PACKAGE_ID"));
    if (!runner.run(key)) {
        runner.set_new_instance_tryed();
        std::cout << "Your program is already running!!!" << std::endl;
        exit_client(1);
    }
    // Reached only with the instance key held, so a second client is turned away before it can
    // start an update.
    if (parser.isSet("update")) {
        apply_update(runner);
    }
}

}  // namespace client
