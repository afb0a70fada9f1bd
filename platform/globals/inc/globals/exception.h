#pragma once

#include <exception>
#include <string>

namespace globals {

// The framework's error type: a broken rule throws it with a composed message.
// what() gives the message as a C string, which ends at a NUL byte that outside text
// quoted in it may hold; message() gives it whole.
class exception : public std::exception {
public:
    explicit exception(std::string message, int code = 0, std::string file = {},
                       std::string function = {});
    exception(exception const&) = default;
    exception& operator=(exception const&) = default;
    ~exception() override;

    char const* what() const noexcept override;
    std::string const& message() const { return m_message; }
    int code() const { return m_code; }
    std::string const& file() const { return m_file; }
    std::string const& function() const { return m_function; }

private:
    int m_code;
    std::string m_message;
    std::string m_file;
    std::string m_function;
};

}  // namespace globals
