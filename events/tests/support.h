#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include <events/binary_event.h>
#include <events/ternary_event.h>
#include <events/unary_event.h>
#include <globals/functional.h>

// What the event tests share: argument types, functors that run a test's action,
// and the listener blocks of one wrapper per event shape.
namespace event_tests {

struct table {
    int id = 0;
};

// A step-like value with exactly the operations an event argument needs. Like a
// game's step it orders by current player, step type, number of values and number
// of cards only, so steps that differ only in their values or cards are one filter.
class step {
public:
    step() = default;
    step(step const& other) = default;
    step& operator=(step const& other) = default;
    ~step() = default;

    bool operator<(step const& other) const {
        return std::make_tuple(current_player, type, values.size(), cards.size()) <
               std::make_tuple(other.current_player, other.type, other.values.size(),
                               other.cards.size());
    }

    unsigned current_player = 0;
    int type = 11;
    std::vector<double> values;
    std::vector<int> cards;
};

inline step make_step(unsigned player, int type, std::vector<double> values = {},
                      std::vector<int> cards = {}) {
    step made;
    made.current_player = player;
    made.type = type;
    made.values = std::move(values);
    made.cards = std::move(cards);
    return made;
}

// A functor of interface Interface that runs an action, and counts its deletion.
template <typename Interface, typename... Args>
class probe : public Interface {
public:
    using action = std::function<void(Args const&...)>;
    probe(action on_call, int* deletions) : m_on_call(std::move(on_call)), m_deletions(deletions) {}
    ~probe() override {
        if (m_deletions != nullptr) {
            ++*m_deletions;
        }
    }
    void call(Args const&... arguments) const override {
        if (!m_is_destroyed) {
            m_on_call(arguments...);
        }
    }
    void destroyed() const override { m_is_destroyed = true; }

private:
    action m_on_call;
    int* m_deletions;
    mutable bool m_is_destroyed = false;
};

template <typename F>
struct probe_for;
template <typename A>
struct probe_for<globals::functional::unary<A>> {
    using type = probe<globals::functional::unary<A>, A>;
};
template <typename A1, typename A2>
struct probe_for<globals::functional::binary<A1, A2>> {
    using type = probe<globals::functional::binary<A1, A2>, A1, A2>;
};
template <typename A1, typename A2, typename A3>
struct probe_for<globals::functional::ternary<A1, A2, A3>> {
    using type = probe<globals::functional::ternary<A1, A2, A3>, A1, A2, A3>;
};
template <>
struct probe_for<globals::functional::generator> {
    using type = probe<globals::functional::generator>;
};

// A new functor of interface F, handed over type-erased as the stores take it.
template <typename F, typename Action>
void const* make_probe(Action on_call, int* deletions = nullptr) {
    return new typename probe_for<F>::type(std::move(on_call), deletions);
}

using event3 = events::ternary_event<table const*, unsigned, step>;
using event2 = events::binary_event<table const*, step>;
using event1 = events::unary_event<table const*>;

using bytes_functor = globals::functional::unary<globals::byte_array>;

// One wrapper's two blocks for each event shape.
struct blocks3 {
    event3::typed_listeners typed;
    event3::serializer_listeners serializers;
};
struct blocks2 {
    event2::typed_listeners typed;
    event2::serializer_listeners serializers;
};
struct blocks1 {
    event1::template_listeners typed;
    event1::serializer_listeners serializers;
};

}  // namespace event_tests
