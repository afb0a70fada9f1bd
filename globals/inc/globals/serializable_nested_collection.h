#pragma once

#include <cstddef>
#include <iterator>
#include <stdexcept>
#include <utility>

namespace globals {

// A list of inner vectors (a seat's hands) that presents itself as one flat
// sequence of records: the inner vectors in list order, the records of each in
// order. Empty inner vectors add no record but keep their place, so the flat
// operations keep the list's shape: push_back adds to the last inner vector,
// pop_back takes from the last one that holds a record, and an index counts
// across the inner vectors.
template <typename L>
class serializable_nested_collection {
public:
    using list_type = L;
    using vector_type = typename L::value_type;
    using value_type = typename vector_type::value_type;

    class iterator;

    iterator begin();
    iterator end();

    std::size_t size() const;
    // Throws std::out_of_range for an index at or past size().
    value_type& at(std::size_t index);
    value_type const& at(std::size_t index) const;

    // Starts an inner vector only when there is none.
    void push_back(value_type const& record);
    // With no record at all, nothing happens.
    void pop_back();
    // Removes the inner vectors too.
    void clear() { m_list.clear(); }

    // The inner vectors themselves, for the owner that starts a new one.
    list_type& get_list() { return m_list; }
    list_type const& get_list() const { return m_list; }

private:
    list_type m_list;
};

// A flat position: the inner vector and the record within it. Advancing the end
// position starts over at the first position of the first inner vector, which
// holds no record when that inner vector is empty; such a position is never read
// through: operator* throws there and has_element() tells it beforehand.
template <typename L>
class serializable_nested_collection<L>::iterator {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = typename serializable_nested_collection::value_type;
    using difference_type = std::ptrdiff_t;
    using pointer = value_type*;
    using reference = value_type&;

    iterator() = default;

    bool has_element() const {
        return m_collection != nullptr && m_list_position != m_collection->m_list.end() &&
               m_element_position != m_list_position->end();
    }

    reference operator*() const {
        if (!has_element()) {
            throw std::out_of_range(
                "No record at this position of serializable_nested_collection.");
        }
        return *m_element_position;
    }

    iterator& operator++();

    // The collection is not compared; without an inner vector the record position
    // means nothing and is not compared either.
    bool operator==(iterator const& other) const {
        return m_list_position == other.m_list_position &&
               (is_past_list() || m_element_position == other.m_element_position);
    }
    bool operator!=(iterator const& other) const { return !(*this == other); }

private:
    friend class serializable_nested_collection;
    using list_position = typename list_type::iterator;
    using element_position = typename vector_type::iterator;

    iterator(serializable_nested_collection* collection, list_position list,
             element_position element)
        : m_collection(collection), m_list_position(list), m_element_position(element) {}

    bool is_past_list() const {
        return m_collection == nullptr || m_list_position == m_collection->m_list.end();
    }
    bool is_last_vector() const { return std::next(m_list_position) == m_collection->m_list.end(); }

    serializable_nested_collection* m_collection = nullptr;
    list_position m_list_position{};
    element_position m_element_position{};
};

template <typename L>
typename serializable_nested_collection<L>::iterator serializable_nested_collection<L>::begin() {
    if (m_list.empty()) {
        return iterator(this, m_list.end(), {});
    }
    for (auto vector = m_list.begin(); vector != m_list.end(); ++vector) {
        if (!vector->empty()) {
            return iterator(this, vector, vector->begin());
        }
    }
    // Every inner vector is empty: the first position of the last one is the end.
    auto const last = std::prev(m_list.end());
    return iterator(this, last, last->begin());
}

template <typename L>
typename serializable_nested_collection<L>::iterator serializable_nested_collection<L>::end() {
    if (m_list.empty()) {
        return iterator(this, m_list.end(), {});
    }
    auto const last = std::prev(m_list.end());
    return iterator(this, last, last->end());
}

template <typename L>
typename serializable_nested_collection<L>::iterator&
serializable_nested_collection<L>::iterator::operator++() {
    if (is_past_list()) {
        return *this;
    }
    bool const is_at_vector_end = m_element_position == m_list_position->end();
    if (is_at_vector_end && is_last_vector()) {
        m_list_position = m_collection->m_list.begin();
        m_element_position = m_list_position->begin();
        return *this;
    }
    // A position without a record (an empty inner vector reached by the wrap) is
    // not stepped over: the walk goes straight on to the next inner vector.
    if (!is_at_vector_end && ++m_element_position != m_list_position->end()) {
        return *this;
    }
    while (!is_last_vector()) {
        ++m_list_position;
        m_element_position = m_list_position->begin();
        if (m_element_position != m_list_position->end()) {
            break;
        }
    }
    return *this;
}

template <typename L>
std::size_t serializable_nested_collection<L>::size() const {
    std::size_t count = 0;
    for (auto const& vector : m_list) {
        count += vector.size();
    }
    return count;
}

template <typename L>
typename serializable_nested_collection<L>::value_type const& serializable_nested_collection<L>::at(
    std::size_t index) const {
    for (auto const& vector : m_list) {
        if (index < vector.size()) {
            return vector[index];
        }
        index -= vector.size();
    }
    throw std::out_of_range("Out of range in serializable_nested_collection.");
}

template <typename L>
typename serializable_nested_collection<L>::value_type& serializable_nested_collection<L>::at(
    std::size_t index) {
    return const_cast<value_type&>(std::as_const(*this).at(index));
}

template <typename L>
void serializable_nested_collection<L>::push_back(value_type const& record) {
    if (m_list.empty()) {
        m_list.emplace_back();
    }
    m_list.back().push_back(record);
}

template <typename L>
void serializable_nested_collection<L>::pop_back() {
    for (auto vector = m_list.rbegin(); vector != m_list.rend(); ++vector) {
        if (!vector->empty()) {
            vector->pop_back();
            return;
        }
    }
}

}  // namespace globals
