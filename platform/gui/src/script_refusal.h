#pragma once

#include <string>

#include <globals/exception.h>

namespace frontend::gui::detail {

// A script line refused. The reason may quote text another library decoded, NUL bytes
// and all: the player takes it whole from reason(), where what() would stop at the
// first NUL.
class script_refusal : public globals::exception {
public:
    explicit script_refusal(std::string const& reason);
    ~script_refusal() override;

    std::string const& reason() const { return m_reason; }

private:
    std::string m_reason;
};

// The player catches it and reports the reason with the line.
[[noreturn]] inline void refuse(std::string const& reason) {
    throw script_refusal(reason);
}

}  // namespace frontend::gui::detail
