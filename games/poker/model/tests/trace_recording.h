#pragma once

#include <test_support/records_traces.h>

namespace poker::holdem_ledger::testing {

// Records every call-trace entry made during a test; take_entries() gives
// "file function" of each, in order.
using test_support::RecordsTraces;

}  // namespace poker::holdem_ledger::testing
