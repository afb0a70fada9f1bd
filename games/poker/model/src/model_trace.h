#pragma once

#include <cstdint>
#include <vector>

#include <game_kit/trace.h>

// The look-up of a numbered element (a seat or a pot, from 1) of the board, match and
// game that never leaves its list.
namespace poker::holdem_ledger::detail {

using games::kit::trace_entry;

// Element `number` - 1, or null. Number 0 records two entries (a zero number, then one
// beyond the list), a number beyond the list one.
template <typename Element>
Element* numbered(std::vector<Element>& list, std::uint64_t number, int line, char const* file,
                  char const* function) {
    if (number == 0) {
        trace_entry(line, file, function);
    }
    if (number == 0 || number > list.size()) {
        trace_entry(line, file, function);
        return nullptr;
    }
    return &list[number - 1];
}

template <typename Element>
Element const* numbered(std::vector<Element> const& list, std::uint64_t number, int line,
                        char const* file, char const* function) {
    return numbered(const_cast<std::vector<Element>&>(list), number, line, file, function);
}

// Element `number` - 1, or null, without an entry: for operations whose callers pass
// only numbers within the list.
template <typename Element>
Element* numbered_quietly(std::vector<Element>& list, std::uint64_t number) {
    return number == 0 || number > list.size() ? nullptr : &list[number - 1];
}

template <typename Element>
Element const* numbered_quietly(std::vector<Element> const& list, std::uint64_t number) {
    return number == 0 || number > list.size() ? nullptr : &list[number - 1];
}

}  // namespace poker::holdem_ledger::detail
