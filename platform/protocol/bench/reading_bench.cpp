#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <globals/byte_array.h>
#include <protocol/serializer.h>

// Reading outside bytes of about 200 KB: what one read costs in time and in bytes
// allocated, for inputs that once cost far more than their size.

namespace {

std::atomic<std::size_t> allocated_bytes{0};

}  // namespace

// Every allocation of the program is counted, so a read's memory shows beside its time.
void* operator new(std::size_t size) {
    allocated_bytes.fetch_add(size, std::memory_order_relaxed);
    if (void* const memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

struct card : protocol::serializer {
    card() : protocol::serializer("card.xml") { register_properties(); }
    card(card const& other) : protocol::serializer(other), suit(other.suit), rank(other.rank) {
        register_properties();
    }
    card& operator=(card const& other) {
        protocol::serializer::operator=(other);
        suit = other.suit;
        rank = other.rank;
        return *this;
    }

    unsigned suit = 0;
    int rank = 0;

private:
    void register_properties() {
        add_property("suit", &suit);
        add_property("rank", &rank);
    }
};

// A board seat as the game models keep them: a few values and a list of cards.
struct seat : protocol::serializer {
    seat() : protocol::serializer("seat.xml") { register_properties(); }
    seat(seat const& other)
        : protocol::serializer(other),
          number(other.number),
          balance(other.balance),
          player(other.player),
          cards(other.cards) {
        register_properties();
    }
    seat& operator=(seat const& other) {
        protocol::serializer::operator=(other);
        number = other.number;
        balance = other.balance;
        player = other.player;
        cards = other.cards;
        return *this;
    }

    std::vector<card>* get_cards() { return &cards; }

    unsigned number = 0;
    double balance = 0.0;
    std::string player;
    std::vector<card> cards;

private:
    void register_properties() {
        add_property("number", &number);
        add_property("balance", &balance);
        add_property("player", &player);
        add_collection("cards", &std::vector<card>::begin, &std::vector<card>::end,
                       &seat::get_cards, true);
    }
};

struct board : protocol::serializer {
    board() : protocol::serializer("board.xml") {
        add_property("label", &label);
        add_collection("seats", &std::vector<seat>::begin, &std::vector<seat>::end,
                       &board::get_seats, true);
    }

    std::vector<seat>* get_seats() { return &seats; }

    std::string label;
    std::vector<seat> seats;
};

constexpr int seat_count = 65536;

// {"seats":[{},{},...]}: 65,536 empty seats in 196 KB.
globals::byte_array empty_seats() {
    std::string text = R"({"seats":[)";
    for (int index = 0; index < seat_count; ++index) {
        text += index > 0 ? ",{}" : "{}";
    }
    return globals::byte_array(text + "]}");
}

// A label of 200 KB: one large value and nothing else.
globals::byte_array long_label() {
    return globals::byte_array(R"({"label":")" + std::string(200 * 1024, 'a') + R"("})");
}

// 200 KB of seats whose last value is unreadable: everything read is put back.
globals::byte_array refused_seats() {
    std::string text = R"({"label":"changed","seats":[)";
    std::string const good = R"({"number":"1","balance":"2.5","player":"p"})";
    while (text.size() < 200 * 1024) {
        text += good + ",";
    }
    return globals::byte_array(text + R"({"number":"x"}]})");
}

void report(benchmark::State& state, std::size_t input_size, std::size_t allocated) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input_size));
    state.counters["allocated_per_read"] = benchmark::Counter(
        static_cast<double>(allocated) / static_cast<double>(state.iterations()));
}

// Reads `bytes` into `target` over and over: for reads that leave it as they found it.
void read_again(benchmark::State& state, globals::byte_array const& bytes, bool expected,
                board& target) {
    std::size_t allocated = 0;
    for (auto _ : state) {
        globals::byte_array input = bytes;
        std::size_t const before = allocated_bytes.load(std::memory_order_relaxed);
        bool const is_read = target.deserialize(input);
        allocated += allocated_bytes.load(std::memory_order_relaxed) - before;
        if (is_read != expected) {
            state.SkipWithError("the read ended otherwise than expected");
            break;
        }
    }
    report(state, bytes.size(), allocated);
}

board& full_board() {
    static std::unique_ptr<board> const target = [] {
        auto made = std::make_unique<board>();
        made->seats.resize(seat_count);
        return made;
    }();
    return *target;
}

// A fresh, empty board for each read, made and destroyed outside the timing.
void BM_EmptySeatsIntoAnEmptyBoard(benchmark::State& state) {
    globals::byte_array const bytes = empty_seats();
    std::size_t allocated = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto target = std::make_unique<board>();
        globals::byte_array input = bytes;
        std::size_t const before = allocated_bytes.load(std::memory_order_relaxed);
        state.ResumeTiming();
        bool const is_read = target->deserialize(input);
        state.PauseTiming();
        allocated += allocated_bytes.load(std::memory_order_relaxed) - before;
        if (!is_read) {
            state.SkipWithError("the read was refused");
        }
        target.reset();
        state.ResumeTiming();
    }
    report(state, bytes.size(), allocated);
}
BENCHMARK(BM_EmptySeatsIntoAnEmptyBoard)->Unit(benchmark::kMillisecond);

void BM_EmptySeatsOverAFullBoard(benchmark::State& state) {
    read_again(state, empty_seats(), true, full_board());
}
BENCHMARK(BM_EmptySeatsOverAFullBoard)->Unit(benchmark::kMillisecond);

// A small read into a board that holds 65,536 seats: it changes one value only.
void BM_OneValueIntoAFullBoard(benchmark::State& state) {
    read_again(state, globals::byte_array(R"({"label":"changed"})"), true, full_board());
}
BENCHMARK(BM_OneValueIntoAFullBoard)->Unit(benchmark::kMicrosecond);

void BM_LongLabel(benchmark::State& state) {
    board target;
    read_again(state, long_label(), true, target);
}
BENCHMARK(BM_LongLabel)->Unit(benchmark::kMicrosecond);

void BM_RefusedSeatsOverAFullBoard(benchmark::State& state) {
    read_again(state, refused_seats(), false, full_board());
}
BENCHMARK(BM_RefusedSeatsOverAFullBoard)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
