/*
 * Undos lie in one vector in the order kept, and a map gives each changed address its positions
 * there, so forget can blank entries in place without shifting the positions of others.
 */
#include "change_log.h"

#include <utility>

namespace protocol::json_form {

void change_log::keep(void const* changed, std::function<void()> undo) {
    std::vector<std::size_t>& positions = m_positions[changed];
    positions.push_back(m_undos.size());
    try {
        m_undos.push_back(std::move(undo));
    } catch (...) {
        // The position names a slot that was never filled; left in, it would later blank another
        // thing's undo.
        positions.pop_back();
        throw;
    }
}

void change_log::forget(void const* changed) noexcept {
    auto const found = m_positions.find(changed);
    if (found == m_positions.end()) {
        return;
    }
    for (std::size_t const position : found->second) {
        // Undos already made are gone from the end.
        if (position < m_undos.size()) {
            m_undos[position] = nullptr;
        }
    }
    m_positions.erase(found);
}

bool change_log::undo_all() noexcept {
    bool is_complete = true;
    while (!m_undos.empty()) {
        // Taken out first: an undo may end things whose own undos come later.
        std::function<void()> const undo = std::move(m_undos.back());
        m_undos.pop_back();
        if (!undo) {
            continue;
        }
        try {
            undo();
        } catch (...) {
            is_complete = false;
        }
    }
    // Every position refers to the vector just emptied.
    m_positions.clear();
    return is_complete;
}

}  // namespace protocol::json_form
