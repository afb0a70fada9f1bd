/*
 * Looks up, by index, how to handle a functor whose type has been erased: one table turns the
 * untyped pointer into a functor, the other gives the routine that is paired with the argument
 * array. Both add methods convert the functor first and then hand it on. Only a pointer to the
 * shape table is kept, so the table must outlive the store.
 */
#include <events/listener_store.h>

namespace events::detail {

typed_store::typed_store(char const* file, shape_table const& shapes)
    : m_file(file), m_shapes(&shapes) {}

typed_store::~typed_store() = default;

functor const* typed_store::take(int index, void const* functor) const {
    return m_shapes->take[index](functor);
}

caller<functor> typed_store::call(int index, void const* const* arguments) const {
    return caller<functor>{m_shapes->call[index], arguments};
}

void typed_store::add_step(int index, void const* functor, void const* listener, typed_map& map,
                           int line, char const* function) {
    add_checked(map, take(index, functor), listener, at(line, function), at(line + 1, function));
}

// The last two trace points are neighbours: a step_line of 50 gives 50 and 51.
void typed_store::add(int index, filter_map<functor>& filters, filter_key const& lookup,
                      void const* functor, void const* listener,
                      std::initializer_list<void const*> values, int line, int value_line,
                      char const* function, int step_line, char const* step) {
    add_filtered(filters, lookup, take(index, functor), listener, values,
                 {at(line, function), at(value_line, function), at(step_line, step),
                  at(step_line + 1, step)});
}

}  // namespace events::detail
