#pragma once

#include <memory>
#include <vector>

namespace vantorin::database::detail {

// A list of owned objects with a current index, as a tournament keeps its table
// options and a category its category options; they name its item operations
// after what they hold. An index outside the list reads null; the current index is
// kept as set, whether or not it lies inside.
template <typename T>
class indexed_list {
public:
    int get_size() const { return static_cast<int>(m_items.size()); }
    int get_current_index() const { return m_current_index; }
    void set_current_index(int index) { m_current_index = index; }

protected:
    indexed_list() = default;
    ~indexed_list() = default;

    T* item(int index) const {
        if (index < 0 || index >= get_size()) {
            return nullptr;
        }
        return m_items[static_cast<std::size_t>(index)].get();
    }
    // Takes ownership; null is not kept.
    void append(T* added) {
        if (added != nullptr) {
            m_items.emplace_back(added);
        }
    }

private:
    std::vector<std::unique_ptr<T>> m_items;
    int m_current_index = 0;
};

}  // namespace vantorin::database::detail
