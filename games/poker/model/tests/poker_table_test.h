#pragma once

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <protocol/property.h>
#include <protocol/serializer.h>

#include "poker_table.h"
#include "trace_recording.h"

namespace poker::holdem_ledger::testing {

// A test on the tables of a poker session, counting the call-trace entries of one
// source file of the model ("match", "board", ...).
class poker_table_test : public RecordsTraces {
protected:
    explicit poker_table_test(std::string file) : m_file(std::move(file)) {}

    // The entries of the operation `function` since the last take, its own scope
    // included; every record taken.
    long entries_of(std::string const& function) const {
        std::vector<std::string> const entries = take_entries(m_file);
        return std::count(entries.begin(), entries.end(), m_file + " " + function);
    }

    poker_session m_session;

private:
    std::string m_file;
};

// "name:tag" of every property of the object, in registration order.
inline std::vector<std::string> property_list(protocol::serializer const& object) {
    std::vector<std::string> listed;
    for (auto const& [name, property] : object.properties()) {
        listed.push_back(name + ":" + std::to_string(property->get_type()));
    }
    return listed;
}

}  // namespace poker::holdem_ledger::testing
