/*
 * Keeps a roll as two cubes and four slots that hold the dice still to be played, where 0 marks a
 * played or unused slot. set_dices fills the slots; get_played_dices_for_move then picks the slots
 * that serve a distance and returns them as a played_state, which remove_dice clears and add_dice
 * puts back. The two numbers of a played_state depend on the cubes: for a double they count dice
 * in slots 0-1 and 2-3, otherwise 2 stands for the whole die in slot 0 or 1. The cubes must
 * therefore stay unchanged between picking, removing and restoring.
 */
#include <tavla_ledger/dice.h>

#include <algorithm>

#include <database/settings.h>
#include <protocol/collection_wrapper.h>
#include <protocol/property_method.h>

#include "whole_read.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

// A set of slots whose dice a move may use together.
struct slot_set {
    // Only the first count entries of slots are read; the rest are zero-filled and would otherwise
    // look like slot 0.
    unsigned count;
    unsigned slots[dice::number_of_slots];
};

// The order in which the searches try the dice: fewer dice first and, among as many, the
// lower slots first.
constexpr slot_set non_double_sets[] = {{1, {0}}, {1, {1}}, {2, {0, 1}}};
// These are the 15 non-empty choices out of four slots: 4 single, 6 pairs, 4 triples and 1 of
// four.
constexpr slot_set double_sets[] = {
    {1, {0}},       {1, {1}},       {1, {2}},       {1, {3}},       {2, {0, 1}},
    {2, {0, 2}},    {2, {0, 3}},    {2, {1, 2}},    {2, {1, 3}},    {2, {2, 3}},
    {3, {0, 1, 2}}, {3, {0, 1, 3}}, {3, {0, 2, 3}}, {3, {1, 2, 3}}, {4, {0, 1, 2, 3}}};

// The first set whose sum equals the distance, else the first whose sum goes beyond it;
// null when no set reaches it. Sums wrap as unsigned numbers do.
template <std::size_t Size, typename Slot>
slot_set const* first_serving(slot_set const (&sets)[Size], unsigned distance, Slot const& slot) {
    auto const sum_of = [&slot](slot_set const& set) {
        unsigned sum = 0;
        for (unsigned i = 0; i < set.count; ++i) {
            sum += slot(set.slots[i]);
        }
        return sum;
    };
    // Exact sums are sought through the whole table before a larger one is accepted. With dice 3
    // and 5, distance 8 takes both, while distance 4 has no exact match and takes the 5.
    for (slot_set const& set : sets) {
        if (sum_of(set) == distance) {
            return &set;
        }
    }
    // Table order decides here, not the smallest excess: with dice 6 and 5 and distance 4, slot 0
    // with the 6 is taken.
    for (slot_set const& set : sets) {
        if (sum_of(set) > distance) {
            return &set;
        }
    }
    return nullptr;
}

}  // namespace

dice::dice(vantorin::database::object* owner)
    : vantorin::database::object(owner, 0, std::string()), m_dices(number_of_slots, 0) {
    register_properties();
}

// Assignment copies nothing and leaves a trace entry; this object keeps its own dice.
dice& dice::operator=(dice const&) {
    dice_trace.entry(__LINE__, "operator=");
    return *this;
}

dice::~dice() = default;

// Passes on the read itself, the test that there are still four slots, and a way to load the
// earlier bytes again. The test matters because the slots are a serialised collection whose length
// could differ in the input.
bool dice::deserialize(globals::byte_array& bytes) {
    return detail::read_keeping_shape(
        *this, [&] { return object::deserialize(bytes); },
        [this] { return m_dices.size() == number_of_slots; },
        [this](globals::byte_array& prior) { object::deserialize(prior); });
}

// The named read differs in its first step only; earlier bytes are loaded through the overload
// without a name.
bool dice::deserialize(globals::byte_array& bytes, std::string const& name) {
    return detail::read_keeping_shape(
        *this, [&] { return object::deserialize(bytes, name); },
        [this] { return m_dices.size() == number_of_slots; },
        [this](globals::byte_array& prior) { object::deserialize(prior); });
}

void dice::register_properties() {
    using protocol::property;
    set_template_file(vantorin::database::xml_path + "/" + "dice.xml");
    create_property("cube_1", new protocol::property_method<dice, unsigned>(
                                  property::uinteger_type, "cube_1", this, &dice::get_cube_1,
                                  &dice::set_cube_1, true));
    create_property("cube_2", new protocol::property_method<dice, unsigned>(
                                  property::uinteger_type, "cube_2", this, &dice::get_cube_2,
                                  &dice::set_cube_2, true));
    // Bound directly to the member, whereas the two cubes go through their getters and setters.
    add_property("type", &m_type);
    using list = std::vector<unsigned>;
    // release() gives up the smart pointer's ownership, so create_property receives a raw pointer,
    // as it does for the cubes.
    create_property("dices",
                    protocol::make_collection(property::uinteger_type, "dices", &list::begin,
                                              &list::end, &dice::get_dices, this, true)
                        .release());
}

// A missing slot reads as 0, just like a played one, so the searches can ask for slots 0 to 3
// whatever the list's length.
unsigned dice::slot(unsigned index) const {
    return index < m_dices.size() ? m_dices[index] : 0;
}

void dice::set_slot(unsigned index, unsigned value) {
    if (index < m_dices.size()) {
        m_dices[index] = value;
    }
}

// Only logs a wrong length; callers go on and rely on slot and set_slot to stay in range.
void dice::check_slot_count(char const* function) const {
    if (m_dices.size() != number_of_slots) {
        dice_trace.entry(__LINE__, function);
    }
}

unsigned dice::get_dice(unsigned index) const {
    if (index >= m_dices.size()) {
        dice_trace.entry(__LINE__, "get_dice");
        return 0;
    }
    return m_dices[index];
}

// An index out of range counts as played, so a caller finds no die to use there.
bool dice::is_played_dice(unsigned index) const {
    if (index >= m_dices.size()) {
        dice_trace.entry(__LINE__, "is_played_dice");
        return true;
    }
    return m_dices[index] == 0;
}

unsigned dice::get_max_dice() const {
    return m_dices.empty() ? 0 : *std::max_element(m_dices.begin(), m_dices.end());
}

// Skips played slots: 0, 5, 3, 0 gives 3. The result is 0 when nothing is left.
unsigned dice::get_min_dice() const {
    unsigned smallest = 0;
    for (unsigned const value : m_dices) {
        if (value != 0 && (smallest == 0 || value < smallest)) {
            smallest = value;
        }
    }
    return smallest;
}

// Judges by the cubes, not the slots, so a double remains one while its dice are being played. Two
// zero cubes are no double.
bool dice::is_double() const {
    return m_cube_1 != 0 && m_cube_1 == m_cube_2;
}

bool dice::is_null() const {
    return std::all_of(m_dices.begin(), m_dices.end(), [](unsigned value) { return value == 0; });
}

// Reports what has been played, in the form described above: a double of 4 with slots 0, 4, 4, 4
// gives {1, 0}, and a roll of 3 and 5 with the 3 played gives {2, 0}.
dice::played_state dice::get_state() const {
    check_slot_count("get_state");
    if (is_double()) {
        return {(slot(0) == 0) + (slot(1) == 0), (slot(2) == 0) + (slot(3) == 0)};
    }
    return {slot(0) == 0 ? 2 : 0, slot(1) == 0 ? 2 : 0};
}

bool dice::has_dice_with_count(unsigned count, unsigned value) const {
    check_slot_count("has_dice_with_count");
    if (count > number_of_slots) {
        dice_trace.entry(__LINE__, "has_dice_with_count");
        return false;
    }
    // The count is of slots, and a played slot takes part with the value 0. A count of 0 matches
    // no set and gives false.
    return std::any_of(std::begin(double_sets), std::end(double_sets), [&](slot_set const& set) {
        unsigned sum = 0;
        for (unsigned i = 0; i < set.count; ++i) {
            sum += slot(set.slots[i]);
        }
        return set.count == count && sum == value;
    });
}

bool dice::has_dice(unsigned value) const {
    for (unsigned count = 1; count <= m_dices.size(); ++count) {
        if (has_dice_with_count(count, value)) {
            return true;
        }
    }
    return false;
}

dice::played_state dice::get_played_dices_for_move(int distance) const {
    // A negative distance wraps to a huge unsigned number, which ordinary dice sums do not reach,
    // so the result is {0, 0}.
    unsigned const unsigned_distance = static_cast<unsigned>(distance);
    return is_double() ? get_played_dices_for_double(unsigned_distance)
                       : get_played_dices_for_non_double(unsigned_distance);
}

dice::played_state dice::get_played_dices_for_non_double(unsigned distance) const {
    if (distance == 0) {
        dice_trace.entry(__LINE__, "get_played_dices_for_non_double");
    }
    if (m_dices.size() < 2) {
        dice_trace.entry(__LINE__, "get_played_dices_for_non_double");
    }
    slot_set const* const served =
        first_serving(non_double_sets, distance, [this](unsigned index) { return slot(index); });
    if (served == nullptr) {
        dice_trace.entry(__LINE__, "get_played_dices_for_non_double");
        return {0, 0};
    }
    // With dice 3 and 5, distance 5 gives {0, 2} and distance 8 gives {2, 2}.
    played_state state{0, 0};
    for (unsigned i = 0; i < served->count; ++i) {
        (served->slots[i] == 0 ? state.first : state.second) = 2;
    }
    return state;
}

dice::played_state dice::get_played_dices_for_double(unsigned distance) const {
    if (distance == 0) {
        dice_trace.entry(__LINE__, "get_played_dices_for_double");
    }
    slot_set const* const served =
        first_serving(double_sets, distance, [this](unsigned index) { return slot(index); });
    if (served == nullptr) {
        dice_trace.entry(__LINE__, "get_played_dices_for_double");
        return {0, 0};
    }
    played_state state{0, 0};
    // Slots 0 and 1 count towards first, 2 and 3 towards second. A fresh double of 4 and distance
    // 12 picks slots 0, 1 and 2, hence {2, 1}.
    for (unsigned i = 0; i < served->count; ++i) {
        ++(served->slots[i] < 2 ? state.first : state.second);
    }
    return state;
}

void dice::set_dices(unsigned cube_1, unsigned cube_2) {
    m_cube_2 = cube_2;
    m_cube_1 = cube_1;
    std::fill(m_dices.begin(), m_dices.end(), 0);
    set_slot(0, m_cube_1);
    set_slot(1, m_cube_2);
    // Depends on the cubes being stored already. A roll of 3 and 5 fills 3, 5, 0, 0; a roll of 4
    // and 4 fills 4, 4, 4, 4.
    unsigned const again = is_double() ? m_cube_1 : 0;
    set_slot(2, again);
    set_slot(3, again);
}

void dice::set_dices_from_pairs(unsigned index) {
    if (index > 35) {
        dice_trace.entry(__LINE__, "set_dices_from_pairs");
        return;
    }
    // Maps 0 to 35 onto the 36 ordered pairs: 0 gives 1 and 1, 8 gives 2 and 3, 35 gives 6 and 6.
    set_dices(index / 6 + 1, index % 6 + 1);
}

void dice::set_null() {
    m_cube_1 = 0;
    m_cube_2 = 0;
    std::fill(m_dices.begin(), m_dices.end(), 0);
}

void dice::set_dice(int index, unsigned value) {
    // The size is cast to a signed type because -1 is a valid index here; compared as unsigned it
    // would become huge and be refused.
    if (index < -1 || index >= static_cast<long long>(m_dices.size())) {
        dice_trace.entry(__LINE__, "set_dice");
        return;
    }
    if (index >= 0) {
        m_dices[index] = value;
        return;
    }
    // Index -1 means the first empty slot. When none is empty the value is dropped without an
    // entry. The cubes stay as they are in either case.
    auto const free = std::find(m_dices.begin(), m_dices.end(), 0u);
    if (free != m_dices.end()) {
        *free = value;
    }
}

void dice::remove_dice(played_state played) {
    check_slot_count("remove_dice");
    if (!is_double()) {
        // 1 is no count of a whole die.
        auto const clear = [this](unsigned index, int count) {
            if (count == 1) {
                dice_trace.entry(__LINE__, "remove_dice");
            } else if (count == 2) {
                set_slot(index, 0);
            }
        };
        clear(0, played.first);
        clear(1, played.second);
        return;
    }
    // Each half of the slots clears one die (the first free one) or both.
    auto const clear_half = [this](unsigned first_slot, int count) {
        unsigned const second_slot = first_slot + 1;
        if (count == 1) {
            // Which of the two slots goes does not matter in a double, as both hold the same
            // value. With 0, 4 in a half, a count of 1 clears the second slot.
            if (slot(first_slot) != 0) {
                set_slot(first_slot, 0);
                return;
            }
            if (slot(second_slot) == 0) {
                dice_trace.entry(__LINE__, "remove_dice");
            }
            set_slot(second_slot, 0);
        } else if (count == 2) {
            for (unsigned const index : {first_slot, second_slot}) {
                if (slot(index) == 0) {
                    dice_trace.entry(__LINE__, "remove_dice");
                }
                set_slot(index, 0);
            }
        }
    };
    clear_half(0, played.first);
    clear_half(2, played.second);
}

// Reverses remove_dice by taking values from the cubes, since the cleared slots no longer hold
// them. For a double of 4, slots 0, 0, 0, 4 and {2, 1} become 4, 4, 4, 4 again.
void dice::add_dice(played_state played) {
    check_slot_count("add_dice");
    if (!is_double()) {
        auto const restore = [this](unsigned index, int count, unsigned value) {
            if (count == 1) {
                dice_trace.entry(__LINE__, "add_dice");
            } else if (count == 2) {
                if (slot(index) != 0) {
                    dice_trace.entry(__LINE__, "add_dice");
                }
                set_slot(index, value);
            }
        };
        restore(0, played.first, m_cube_1);
        restore(1, played.second, m_cube_2);
        return;
    }
    // Each half of the slots gets one die back (into its first empty slot) or both.
    auto const restore_half = [this](unsigned first_slot, int count) {
        unsigned const second_slot = first_slot + 1;
        if (count == 1) {
            set_slot(slot(first_slot) == 0 ? first_slot : second_slot, m_cube_1);
        } else if (count == 2) {
            for (unsigned const index : {first_slot, second_slot}) {
                if (slot(index) != 0) {
                    dice_trace.entry(__LINE__, "add_dice");
                }
            }
            // Both slots are written even if one was occupied and logged. The cubes are equal in
            // this branch, so both get the same value.
            set_slot(first_slot, m_cube_1);
            set_slot(second_slot, m_cube_2);
        }
    };
    restore_half(0, played.first);
    restore_half(2, played.second);
}

}  // namespace backgammon::tavla_ledger
