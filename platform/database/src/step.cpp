/*
 * Holds what the steps of a game share: the current player and two arrays of times, all exposed as
 * serializer properties. The constructors only hand over a callback, so the cost of building the
 * properties is put off until they are first looked at.
 */
#include <database/step.h>

#include <string>

#include <database/settings.h>
#include <protocol/serializer.h>

namespace vantorin::database {

step::step() {
    // Kept per thread, so the cached name needs no lock and is not joined again for each step;
    // name() still notices a changed xml_path.
    thread_local template_under_xml_path step_template("step.xml");
    set_template_file(step_template.name());
    build_properties_on_first_look(&register_common_properties);
}

// The base is built anew, not copied: the copy's properties are its own.
step::step(step const& other)
    : protocol::serializer(other),
      m_current_player(other.m_current_player),
      m_reserve_times(other.m_reserve_times),
      m_step_times(other.m_step_times) {
    build_properties_on_first_look(&register_common_properties);
}

// The callback was handed over at construction and works on this object's members, so assigning
// values is enough.
step& step::operator=(step const& other) {
    protocol::serializer::operator=(other);
    m_current_player = other.m_current_player;
    m_reserve_times = other.m_reserve_times;
    m_step_times = other.m_step_times;
    return *this;
}

step::~step() = default;

// An index past the end reads as 0, and the setters ignore it.
std::uint32_t step::get_reserve_time(unsigned index) const {
    return index < number_of_times ? m_reserve_times[index] : 0;
}

void step::set_reserve_time(unsigned index, std::uint32_t time) {
    if (index < number_of_times) {
        m_reserve_times[index] = time;
    }
}

std::uint32_t step::get_step_time(unsigned index) const {
    return index < number_of_times ? m_step_times[index] : 0;
}

void step::set_step_time(unsigned index, std::uint32_t time) {
    if (index < number_of_times) {
        m_step_times[index] = time;
    }
}

bool step::is_valid() const {
    return true;
}

int step::get_step_type_as_integer() const {
    return -1;
}

// Static so that it can be passed as a plain function; the cast holds because the step
// constructors pass it for their own object.
void step::register_common_properties(protocol::serializer& object) {
    static_cast<step&>(object).register_properties();
}

void step::register_properties() {
    add_property("current_player", &m_current_player);
    for (unsigned index = 0; index < number_of_times; ++index) {
        // The names carry the index from 0, as in reserve_time_0, so changing number_of_times
        // changes the set of serialized names.
        add_property("reserve_time_" + std::to_string(index), &m_reserve_times[index]);
    }
    for (unsigned index = 0; index < number_of_times; ++index) {
        add_property("step_time_" + std::to_string(index), &m_step_times[index]);
    }
}

}  // namespace vantorin::database
