#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz_support {

// Ends the run as a finding: libFuzzer keeps the input that got here.
[[noreturn]] inline void fail(char const* what, std::string const& detail = "") {
    std::fprintf(stderr, "invariant broken: %s\n%s\n", what, detail.c_str());
    std::abort();
}

}  // namespace fuzz_support
