// The first look at a const object's properties taken by several threads at once, under
// ThreadSanitizer: a data race is reported by the sanitizer and fails the run (its exit
// code is 66). Each round also checks that every thread read the properties whole and
// that they were built once. Only the building and reading of properties runs: no JSON.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <protocol/serializer.h>
#include <test_support/threads_at_once.h>

extern "C" char const* __tsan_default_options() {
    return "halt_on_error=1:exitcode=66";
}

namespace {

constexpr std::size_t looking_threads = 4;
constexpr int rounds = 500;

// Registers its two properties the first time they are looked at.
struct lazy_pair : protocol::serializer {
    explicit lazy_pair(int* builds) : builds(builds) {
        build_properties_on_first_look(&register_properties);
    }
    lazy_pair(lazy_pair const&) = delete;
    lazy_pair& operator=(lazy_pair const&) = delete;

    static void register_properties(protocol::serializer& object) {
        auto& pair = static_cast<lazy_pair&>(object);
        ++*pair.builds;
        pair.add_property("count", &pair.count);
        pair.add_property("label", &pair.label);
    }

    int count = 7;
    std::string label = "pair";
    int* builds;
};

// What a thread reads of the object: each property's name and value, in order.
std::string read_whole(protocol::serializer const& object) {
    std::string read;
    for (auto const& [name, value] : object.properties()) {
        read += name + "=" + value->get(protocol::utilities::json, name).to_string() + ";";
    }
    return read;
}

bool first_looks_on_threads() {
    for (int round = 0; round < rounds; ++round) {
        int builds = 0;
        lazy_pair const fresh(&builds);
        std::vector<std::string> read(looking_threads);
        test_support::run_at_once(looking_threads,
                                  [&](std::size_t i) { read[i] = read_whole(fresh); });
        if (builds != 1) {
            std::printf("round %d: built %d times\n", round, builds);
            return false;
        }
        for (std::string const& seen : read) {
            if (seen != "count=7;label=pair;") {
                std::printf("round %d: read '%s'\n", round, seen.c_str());
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main() {
    bool const is_right = first_looks_on_threads();
    std::printf("%s: first looks on threads\n", is_right ? "ok" : "FAILED");
    return is_right ? 0 : 1;
}
