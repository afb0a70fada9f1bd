/*
 * Measures what one event firing costs with 1, 10 or 100 joined listeners, in two cases: a single
 * listener's filter matches the fired table, or every filter does. Both benchmarks share one
 * routine that builds the tables, joins the boards, times only the notifications and then undoes
 * the joins. Comparing the two at the same count separates the cost of passing over listeners from
 * that of calling them.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <database/finder.h>
#include <database/kinds.h>
#include <database/multi_parent_finder.h>
#include <database/store.h>
#include <events/manager.h>
#include <protocol/serializer.h>

namespace db = vantorin::database;
using events::manager;

namespace {

// A step as the games send them: a record of a few numbers, ordered for filters.
struct step : protocol::serializer {
    step() : protocol::serializer("step.xml") { register_properties(); }
    step(step const& other)
        : protocol::serializer(other),
          type(other.type),
          player(other.player),
          amount(other.amount) {
        // Registration takes field addresses, so a copy registers its own fields, not those of the
        // source.
        register_properties();
    }
    step& operator=(step const& other) {
        protocol::serializer::operator=(other);
        type = other.type;
        player = other.player;
        amount = other.amount;
        return *this;
    }
    // Steps with equal type are equivalent here, whatever their player and amount.
    bool operator<(step const& other) const { return type < other.type; }

    int type = 3;
    unsigned player = 1;
    double amount = 2.5;

private:
    void register_properties() {
        add_property("type", &type);
        add_property("player", &player);
        add_property("amount", &amount);
    }
};

using step_event = events::binary_event<db::table const*, step>;

// A board that applies the steps of its own table.
struct board {
    // The sent step has player 1, so the sum counts deliveries.
    void apply(step const& received) { applied += received.player; }
    unsigned applied = 0;
};

std::string const step_name = "e_bench_step";

// `listeners` boards, each joined at priority 2 filtered on a table: its own one
// (`all_on_one` false) or all on the fired table. One firing per iteration.
void fire(benchmark::State& state, bool all_on_one) {
    auto const listeners = static_cast<unsigned>(state.range(0));
    // The library may run this function several times while settling the iteration count; each run
    // adds ids from 1 again.
    db::store::reset();
    manager::register_event<db::table const*, step>(step_name);
    db::cash_game* const container =
        db::store::add_cash_game(db::store::add_product(3, "poker"), 1, "holdem");
    std::vector<db::table const*> tables;
    for (unsigned id = 1; id <= listeners; ++id) {
        tables.push_back(db::store::add_table(container, id, "table"));
    }
    // Sized once: the joins keep pointers to the elements, so the vector must not grow.
    std::vector<board> boards(listeners);
    for (unsigned index = 0; index < listeners; ++index) {
        // With 10 listeners and all_on_one false, board 0 filters on table 1 and board 9 on table
        // 10, so firing table 1 reaches board 0 alone.
        db::table const* const filter = all_on_one ? tables.front() : tables[index];
        manager::join1(manager::event_type_coordinator<quillon::generic::int_to_type<2>>(step_name),
                       &board::apply, &boards[index], filter, manager::normal);
    }

    step const sent;
    for (auto _ : state) {
        manager::notify<step_event>(step_name, tables.front(), sent);
        benchmark::DoNotOptimize(boards.front().applied);
    }

    // Leaves with the same listener, filter and mode as the join, while the boards still exist.
    for (unsigned index = 0; index < listeners; ++index) {
        db::table const* const filter = all_on_one ? tables.front() : tables[index];
        manager::leave1(step_name, &boards[index], filter, manager::normal);
    }
    db::store::reset();
}

void fire_to_one_of_the_tables(benchmark::State& state) {
    fire(state, false);
}
void fire_to_every_listener(benchmark::State& state) {
    fire(state, true);
}

}  // namespace

BENCHMARK(fire_to_one_of_the_tables)->Arg(1)->Arg(10)->Arg(100);
BENCHMARK(fire_to_every_listener)->Arg(1)->Arg(10)->Arg(100);

BENCHMARK_MAIN();
