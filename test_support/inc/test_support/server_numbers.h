#pragma once

#include <limits>

namespace test_support {

// Numbers a server may send that no finite reading takes.
inline double const not_a_number = std::numeric_limits<double>::quiet_NaN();
inline double const infinity = std::numeric_limits<double>::infinity();

}  // namespace test_support
