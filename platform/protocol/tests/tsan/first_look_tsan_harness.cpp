// The first look at a const object's properties taken by several threads at once, under
// ThreadSanitizer: a data race is reported by the sanitizer and fails the run (its exit
// code is 66). Each round also checks that every thread read the properties whole and
// that they were built once, or, where the first build fails, built once more by one of
// the threads that waited for it. Only the building and reading of properties runs: no
// JSON.

#include <cstddef>
#include <cstdio>
#include <new>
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

// Registers its two properties the first time they are looked at; with `failing_builds`,
// that many builds throw once they have registered the first.
struct lazy_pair : protocol::serializer {
    explicit lazy_pair(int* builds, int failing_builds = 0)
        : builds(builds), failing_builds(failing_builds) {
        build_properties_on_first_look(&register_properties);
    }
    lazy_pair(lazy_pair const&) = delete;
    lazy_pair& operator=(lazy_pair const&) = delete;

    static void register_properties(protocol::serializer& object) {
        auto& pair = static_cast<lazy_pair&>(object);
        ++*pair.builds;
        pair.add_property("count", &pair.count);
        if (*pair.builds <= pair.failing_builds) {
            throw std::bad_alloc();
        }
        pair.add_property("label", &pair.label);
    }

    int count = 7;
    std::string label = "pair";
    int* builds;
    int failing_builds;
};

// What a thread reads of the object: each property's name and value, in order.
std::string read_whole(protocol::serializer const& object) {
    std::string read;
    for (auto const& [name, value] : object.properties()) {
        read += name + "=" + value->get(protocol::utilities::json, name).to_string() + ";";
    }
    return read;
}

// Each round the threads look at a new object whose first `failing_builds` builds throw:
// the threads whose look failed read nothing, the others the whole object.
bool first_looks_on_threads(int failing_builds) {
    for (int round = 0; round < rounds; ++round) {
        int builds = 0;
        lazy_pair const fresh(&builds, failing_builds);
        std::vector<std::string> read(looking_threads);
        test_support::run_at_once(looking_threads, [&](std::size_t i) {
            try {
                read[i] = read_whole(fresh);
            } catch (std::bad_alloc const&) {
                read[i] = "failed";
            }
        });
        if (builds != failing_builds + 1) {
            std::printf("round %d: built %d times\n", round, builds);
            return false;
        }
        int failures = 0;
        for (std::string const& seen : read) {
            if (seen == "failed") {
                ++failures;
            } else if (seen != "count=7;label=pair;") {
                std::printf("round %d: read '%s'\n", round, seen.c_str());
                return false;
            }
        }
        if (failures != failing_builds) {
            std::printf("round %d: %d looks failed\n", round, failures);
            return false;
        }
    }
    return true;
}

}  // namespace

int main() {
    bool const is_right = first_looks_on_threads(0);
    std::printf("%s: first looks on threads\n", is_right ? "ok" : "FAILED");
    bool const is_right_after_failure = first_looks_on_threads(1);
    std::printf("%s: first looks on threads after a failed one\n",
                is_right_after_failure ? "ok" : "FAILED");
    return is_right && is_right_after_failure ? 0 : 1;
}
