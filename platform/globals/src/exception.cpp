/*
 * Carries a message with a code, file and function; what() points into m_message, so the pointer
 * dies with the exception.
 */
#include <globals/exception.h>

#include <utility>

namespace globals {

exception::exception(std::string message, int code, std::string file, std::string function)
    : m_code(code),
      m_message(std::move(message)),
      m_file(std::move(file)),
      m_function(std::move(function)) {}

exception::~exception() = default;

char const* exception::what() const noexcept { return m_message.c_str(); }

}  // namespace globals
