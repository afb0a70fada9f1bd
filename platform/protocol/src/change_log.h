#pragma once

#include <cstddef>
#include <functional>
#include <unordered_map>
#include <vector>

namespace protocol::json_form {

// What one read has changed so far, kept so that a refused read can put it back:
// per change, a way back to the value before it. It grows with what the read
// changes, never with the size of the object read into. A changed thing (a
// property or a list) that ends during the read is forgotten: there is nothing
// left to put back.
class change_log {
public:
    // `undo` puts `changed` back as it is now; keep it before changing it.
    void keep(void const* changed, std::function<void()> undo);
    void forget(void const* changed) noexcept;
    // Puts everything back, the last change first; false when an undo threw (the
    // others are still made).
    bool undo_all() noexcept;

private:
    std::vector<std::function<void()>> m_undos;
    std::unordered_map<void const*, std::vector<std::size_t>> m_positions;
};

}  // namespace protocol::json_form
