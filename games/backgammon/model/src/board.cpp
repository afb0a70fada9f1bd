/*
 * Keeps the state of one backgammon board: a stack of checkers on each place, the dice, the pips,
 * the doubling cube and an out place for each side. Construction finds the table in the owner,
 * registers the fields as properties and then joins the table's step event. Reads from bytes go
 * through the deserialize overrides, which insist on the fixed number of places. The stack methods
 * reach a place through stack_at, so a bad place leaves a trace entry and gives no change, 0,
 * false or no_checker. The last element of a stack is its top checker.
 */
#include <tavla_ledger/board.h>

#include <algorithm>

#include <database/kinds.h>
#include <database/settings.h>
#include <game_kit/record.h>
#include <globals/exception.h>
#include <globals/stack_tracer.h>
#include <protocol/collection_wrapper.h>

#include "whole_read.h"
#include "source_traces.h"

namespace backgammon::tavla_ledger {

namespace {

// The board's "dice": read in place like any nested record (assigning dice copies nothing),
// and a dice that refuses its bytes refuses the board's whole read.
class dice_property : public protocol::property_value<dice> {
public:
    explicit dice_property(dice* data)
        : protocol::property_value<dice>(serializer_type, "dice", data, true), m_dice(data) {}

    // With null bytes there is nothing to read, so the base decides what that means; otherwise the
    // bytes go straight into the board's own dice.
    void set(globals::byte_array* bytes, std::string const& name) override {
        if (bytes == nullptr) {
            protocol::property_value<dice>::set(bytes, name);
            return;
        }
        // An empty name selects the overload that reads without one.
        bool const is_read =
            name.empty() ? m_dice->deserialize(*bytes) : m_dice->deserialize(*bytes, name);
        // This method returns nothing, so an exception is the only way to carry the refusal out to
        // the read of the board.
        if (!is_read) {
            throw globals::exception("The dice refused their bytes");
        }
    }

private:
    // Not owned: it points at the board's dice member, the same object the base property was
    // given.
    dice* m_dice;
};

}  // namespace

// A point serializes as one list, "checkers", read through its getter; the order of the list is
// the order of the stack, bottom first.
void board::point_values::register_fields(protocol::serializer& record) {
    games::kit::add_list(record, "checkers", this, &point_values::get_checkers);
}

// The places are created before anything is registered, so the board has its full, empty set of
// stacks from the start. An owner that is no table, or a null one, is recorded and leaves m_table
// null; construction still goes on.
board::board(vantorin::database::object* owner, unsigned id, std::string const& name)
    : vantorin::database::board(owner, id, name),
      m_points(number_of_points, point()),
      m_dice(this) {
    auto const scope = board_trace.scope(__LINE__, "board");
    // Has to come before the join below, because the table is the key the step event is joined
    // with. The destructor leaves with the same pointer.
    m_table = dynamic_cast<vantorin::database::table const*>(get_owner());
    if (m_table == nullptr) {
        board_trace.entry(__LINE__, "board");
    }
    register_properties();
    join_to_events();
}

// Supplies the read, the test of the result and the way back. The test wants exactly
// number_of_points places, since a list from outside may hold more or fewer. The way back calls
// the base's deserialize by its qualified name: calling this override instead would enter the
// shape check again from inside it.
bool board::deserialize(globals::byte_array& bytes) {
    auto const scope = board_trace.scope(__LINE__, "deserialize");
    return detail::read_keeping_shape(
        *this, [&] { return vantorin::database::board::deserialize(bytes); },
        [this] { return m_points.size() == number_of_points; },
        [this](globals::byte_array& prior) { vantorin::database::board::deserialize(prior); });
}

// As the overload above, but for a named record. The prior bytes are still read back without a
// name.
bool board::deserialize(globals::byte_array& bytes, std::string const& name) {
    auto const scope = board_trace.scope(__LINE__, "deserialize");
    return detail::read_keeping_shape(
        *this, [&] { return vantorin::database::board::deserialize(bytes, name); },
        [this] { return m_points.size() == number_of_points; },
        [this](globals::byte_array& prior) { vantorin::database::board::deserialize(prior); });
}

void board::register_properties() {
    auto const scope = board_trace.scope(__LINE__, "register_properties");
    set_template_file(vantorin::database::xml_path + "/" + "backgammon_board.xml");
    // The dice needs its own property class so that a failed read is noticed; the plain fields
    // below are registered by address.
    create_property("dice", new dice_property(&m_dice));
    add_property("out_place_of_checkers_1", &m_out_place_of_checkers_1);
    add_property("out_place_of_checkers_2", &m_out_place_of_checkers_2);
    add_property("double_cube", &m_double_cube);
    add_property("pips_1", &m_pips_1);
    add_property("pips_2", &m_pips_2);
    // The places are exposed through get_points, so a read can change how many there are. That is
    // why both deserialize overrides test the size afterwards.
    add_collection("points", &std::vector<point>::begin, &std::vector<point>::end,
                   &board::get_points, true);
}

// Places and checker types.

bool board::is_valid_point(checker_type const& type, unsigned place) {
    auto const scope = board_trace.scope(__LINE__, "is_valid_point");
    if (type == checker_1) {
        return place <= 26 && place != 25;
    }
    if (type == no_checker) {
        board_trace.entry(__LINE__, "is_valid_point");
    }
    if (type != checker_2) {
        board_trace.entry(__LINE__, "is_valid_point");
    }
    return place >= 1 && place <= 27 && place != 26;
}

// Anything but checker_1 gives checker_1, so no_checker does too, after its entry.
board::checker_type board::get_opposite_checker_type(checker_type const& type) {
    auto const scope = board_trace.scope(__LINE__, "get_opposite_checker_type");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "get_opposite_checker_type");
    }
    return type == checker_1 ? checker_2 : checker_1;
}

unsigned board::get_number_of_points() const {
    auto const scope = board_trace.scope(__LINE__, "get_number_of_points");
    return number_of_points;
}

// The place where a side's course ends: 0 for side 1, 25 for side 2. A no_checker is recorded and
// answered as side 2.
unsigned board::get_end_point(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "get_end_point");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "get_end_point");
    }
    return type == checker_1 ? 0 : 25;
}

// The place where a side's hit checkers wait, 26 or 27. move_step sends hit checkers here and
// fetches them back from here, so both directions must use the same number.
unsigned board::get_start_point(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "get_start_point");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "get_start_point");
    }
    return type == checker_1 ? 26 : 27;
}

// A holder may have resized the places through get_points: a place is good only where one
// stands.
bool board::is_good_direction(unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "is_good_direction");
    return place < number_of_points && place < m_points.size();
}

// Out places.

board::out_place_type board::get_out_place_of_checkers_1() const {
    auto const scope = board_trace.scope(__LINE__, "get_out_place_of_checkers_1");
    return m_out_place_of_checkers_1;
}

void board::set_out_place_of_checkers_1(out_place_type const& code) {
    auto const scope = board_trace.scope(__LINE__, "set_out_place_of_checkers_1");
    m_out_place_of_checkers_1 = code;
}

board::out_place_type board::get_out_place_of_checkers_2() const {
    auto const scope = board_trace.scope(__LINE__, "get_out_place_of_checkers_2");
    return m_out_place_of_checkers_2;
}

void board::set_out_place_of_checkers_2(out_place_type const& code) {
    auto const scope = board_trace.scope(__LINE__, "set_out_place_of_checkers_2");
    m_out_place_of_checkers_2 = code;
}

// Picks the field by side; no_checker is recorded and reads side 2's. set_out_place chooses the
// same way, so the two stay a matching pair.
board::out_place_type board::get_out_place(checker_type const& type) const {
    auto const scope = board_trace.scope(__LINE__, "get_out_place");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "get_out_place");
    }
    return type == checker_1 ? m_out_place_of_checkers_1 : m_out_place_of_checkers_2;
}

void board::set_out_place(checker_type const& type, out_place_type const& code) {
    auto const scope = board_trace.scope(__LINE__, "set_out_place");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "set_out_place");
    }
    (type == checker_1 ? m_out_place_of_checkers_1 : m_out_place_of_checkers_2) = code;
}

// Stacks.

std::vector<unsigned>* board::stack_at(unsigned place, char const* function) {
    if (!is_good_direction(place)) {
        board_trace.entry(__LINE__, function);
        return nullptr;
    }
    return m_points[place].get_checkers();
}

std::vector<unsigned> const* board::stack_at(unsigned place, char const* function) const {
    if (!is_good_direction(place)) {
        board_trace.entry(__LINE__, function);
        return nullptr;
    }
    return m_points[place].get_checkers();
}

// Empties the stacks but keeps the places themselves, as the number of places is part of the
// board's shape. The second bound guards against a list that was shortened through get_points.
void board::clear() {
    auto const scope = board_trace.scope(__LINE__, "clear");
    for (unsigned place = 0; place < number_of_points && place < m_points.size(); ++place) {
        m_points[place].get_checkers()->clear();
    }
}

// Replaces whatever stood on the place, so a count of 0 empties it; push adds on top instead.
// Neither checks the type against the place or against the checkers already there.
void board::set(unsigned place, checker_type const& type, unsigned count) {
    auto const scope = board_trace.scope(__LINE__, "set");
    if (std::vector<unsigned>* const stack = stack_at(place, "set")) {
        stack->assign(count, type);
    }
}

void board::push(unsigned place, checker_type const& type, unsigned count) {
    auto const scope = board_trace.scope(__LINE__, "push");
    if (std::vector<unsigned>* const stack = stack_at(place, "push")) {
        stack->insert(stack->end(), count, type);
    }
}

// Takes the top checker off. A bad place and an empty one both give no_checker after an entry, so
// the caller can't tell them apart by the result; move checks both beforehand.
board::checker_type board::pop(unsigned place) {
    auto const scope = board_trace.scope(__LINE__, "pop");
    std::vector<unsigned>* const stack = stack_at(place, "pop");
    if (stack == nullptr) {
        return no_checker;
    }
    if (stack->empty()) {
        board_trace.entry(__LINE__, "pop");
        return no_checker;
    }
    // Stacks hold plain unsigned numbers, so the value is turned back into a type. It must be read
    // before pop_back removes it.
    auto const type = static_cast<checker_type>(stack->back());
    stack->pop_back();
    return type;
}

board::checker_type board::top(unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "top");
    std::vector<unsigned> const* const stack = stack_at(place, "top");
    if (stack == nullptr) {
        return no_checker;
    }
    if (stack->empty()) {
        board_trace.entry(__LINE__, "top");
        return no_checker;
    }
    return static_cast<checker_type>(stack->back());
}

// Queries.

unsigned board::get_number_of_checkers_in_point(unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "get_number_of_checkers_in_point");
    std::vector<unsigned> const* const stack = stack_at(place, "get_number_of_checkers_in_point");
    return stack != nullptr ? static_cast<unsigned>(stack->size()) : 0;
}

// Counts the checkers of one type at any depth, not just on top. On a stack of two side 1 checkers
// under one of side 2, side 1 counts 2, while the overload without a type gives 3.
unsigned board::get_number_of_checkers_in_point(checker_type const& type, unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "get_number_of_checkers_in_point");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "get_number_of_checkers_in_point");
    }
    std::vector<unsigned> const* const stack = stack_at(place, "get_number_of_checkers_in_point");
    if (stack == nullptr) {
        return 0;
    }
    return static_cast<unsigned>(std::count(stack->begin(), stack->end(), type));
}

bool board::is_there_checker(unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "is_there_checker");
    std::vector<unsigned> const* const stack = stack_at(place, "is_there_checker");
    return stack != nullptr && !stack->empty();
}

// Looks through the whole stack, so a checker covered by the other side's is found too; top would
// miss it.
bool board::is_there_checker(checker_type const& type, unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "is_there_checker");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "is_there_checker");
    }
    std::vector<unsigned> const* const stack = stack_at(place, "is_there_checker");
    return stack != nullptr && std::find(stack->begin(), stack->end(), type) != stack->end();
}

// True from two checkers up, whatever their types; the typed overload below needs two of the same
// given type.
bool board::is_there_checkers(unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "is_there_checkers");
    std::vector<unsigned> const* const stack = stack_at(place, "is_there_checkers");
    return stack != nullptr && stack->size() >= 2;
}

bool board::is_there_checkers(checker_type const& type, unsigned place) const {
    auto const scope = board_trace.scope(__LINE__, "is_there_checkers");
    if (type == no_checker) {
        board_trace.entry(__LINE__, "is_there_checkers");
    }
    std::vector<unsigned> const* const stack = stack_at(place, "is_there_checkers");
    return stack != nullptr && std::count(stack->begin(), stack->end(), type) >= 2;
}

// Compares only the top checkers. An empty or bad place matches nothing, not even another empty
// one.
bool board::is_same_colors(unsigned place_a, unsigned place_b) const {
    auto const scope = board_trace.scope(__LINE__, "is_same_colors");
    std::vector<unsigned> const* const stack_a = stack_at(place_a, "is_same_colors");
    std::vector<unsigned> const* const stack_b = stack_at(place_b, "is_same_colors");
    return stack_a != nullptr && stack_b != nullptr && !stack_a->empty() && !stack_b->empty() &&
           stack_a->back() == stack_b->back();
}

// Returns side 1's total and uses the rest as a cross-check: the sides should have equally many
// checkers. With 15 of side 1 and 14 others, an entry is recorded and 15 is returned.
unsigned board::get_number_of_checkers() const {
    auto const scope = board_trace.scope(__LINE__, "get_number_of_checkers");
    std::size_t side_1 = 0;
    std::size_t others = 0;
    for (unsigned place = 0; place < number_of_points && place < m_points.size(); ++place) {
        std::vector<unsigned> const& stack = *m_points[place].get_checkers();
        std::size_t const here = std::count(stack.begin(), stack.end(), checker_1);
        side_1 += here;
        // Everything that is not side 1 counts here, unknown values included. The count never
        // exceeds the stack's size, so the unsigned subtraction can't wrap.
        others += stack.size() - here;
    }
    if (side_1 != others) {
        board_trace.entry(__LINE__, "get_number_of_checkers");
    }
    return static_cast<unsigned>(side_1);
}

// Pips, dice, cube and places.

int board::get_pips_1() const {
    auto const scope = board_trace.scope(__LINE__, "get_pips_1");
    return m_pips_1;
}

// Stored as given; the number is not compared with the checkers on the places.
void board::set_pips_1(int pips) {
    auto const scope = board_trace.scope(__LINE__, "set_pips_1");
    m_pips_1 = pips;
}

int board::get_pips_2() const {
    auto const scope = board_trace.scope(__LINE__, "get_pips_2");
    return m_pips_2;
}

void board::set_pips_2(int pips) {
    auto const scope = board_trace.scope(__LINE__, "set_pips_2");
    m_pips_2 = pips;
}

// Hands out the board's own dice, so changes made through the reference change the board.
dice& board::get_dice() {
    auto const scope = board_trace.scope(__LINE__, "get_dice");
    return m_dice;
}

dice const& board::get_dice() const {
    auto const scope = board_trace.scope(__LINE__, "get_dice");
    return m_dice;
}

int board::get_double_cube() const {
    auto const scope = board_trace.scope(__LINE__, "get_double_cube");
    return m_double_cube.value;
}

// Changes the value alone. The cube's place is set separately, and a step that doubles has to set
// both.
void board::set_double_cube(int value) {
    auto const scope = board_trace.scope(__LINE__, "set_double_cube");
    m_double_cube.value = value;
}

double_cube::place_type board::get_double_cube_place() const {
    auto const scope = board_trace.scope(__LINE__, "get_double_cube_place");
    return m_double_cube.place;
}

void board::set_double_cube_place(double_cube::place_type place) {
    auto const scope = board_trace.scope(__LINE__, "set_double_cube_place");
    m_double_cube.place = place;
}

// Gives full access to the list, its size included, which is why the stack methods test the actual
// size as well as the fixed one.
std::vector<board::point>* board::get_points() {
    auto const scope = board_trace.scope(__LINE__, "get_points");
    return &m_points;
}

std::vector<board::point> const* board::get_points() const {
    auto const scope = board_trace.scope(__LINE__, "get_points");
    return &m_points;
}

}  // namespace backgammon::tavla_ledger
