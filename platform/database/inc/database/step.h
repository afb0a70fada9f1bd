#pragma once

#include <array>
#include <cstdint>

#include <protocol/serializer_core.h>

namespace vantorin::database {

// What every game's step has in common: the acting seat and the reserve and step
// times that come with the step. A value record: every step, a copy included, has
// its seven properties over its own fields, first of all, before the game's step adds
// its own, built when something first looks at them; an assignment copies the fields
// and keeps the target's properties.
//
// The times are kept by index: 0 is the acting seat's, 1 and 2 are seats 1 and 2
// when nobody acts. Another index reads 0 and writes nothing.
class step : public protocol::serializer {
public:
    static constexpr unsigned number_of_times = 3;

    step();
    step(step const& other);
    step& operator=(step const& other);
    ~step() override;

    // The acting seat, counted from 1; 0 when nobody acts.
    std::uint32_t get_current_player() const { return m_current_player; }
    void set_current_player(std::uint32_t seat) { m_current_player = seat; }

    std::uint32_t get_reserve_time(unsigned index) const;
    void set_reserve_time(unsigned index, std::uint32_t time);
    std::uint32_t get_step_time(unsigned index) const;
    void set_step_time(unsigned index, std::uint32_t time);

    // The common part holds nothing that can be wrong: true. A game's step adds its
    // own rules and may end with this answer.
    virtual bool is_valid() const;
    // The game's step type; the common part has none: -1.
    virtual int get_step_type_as_integer() const;

protected:
    // Registers the seven properties on `object`, a step. A deriving record that
    // builds its own properties on first look calls it first from its builder.
    static void register_common_properties(protocol::serializer& object);

private:
    void register_properties();

    std::uint32_t m_current_player = 0;
    std::array<std::uint32_t, number_of_times> m_reserve_times{};
    std::array<std::uint32_t, number_of_times> m_step_times{};
};

}  // namespace vantorin::database
