#pragma once

#include <memory>
#include <string>
#include <vector>

#include <globals/byte_array.h>
#include <session/table_session.h>

namespace vantorin::database {
class table;
}

// The four directors bound to a table session as the client binds them: loaded from
// the folder they were built in, poker first.
namespace road_bench {

class bound_session {
public:
    bound_session();

    session::table_session& tables() { return m_tables; }
    session::director_binding const& director_of(unsigned product) const;

    // A three-seat table of the product (3 poker, 4 seka) in cash game 1, each player
    // with 100, its board data read, its match (and for poker its game) started and
    // its slave "table_<id>" connected.
    vantorin::database::table* open(unsigned product, unsigned table_id);
    // A new match (and game) at the table, its board data read again: a new hand.
    void restart(vantorin::database::table* table, unsigned product);

private:
    session::table_session m_tables;
    std::vector<std::pair<unsigned, session::director_binding>> m_directors;
};

// The folder of the director libraries: this program's own, as they are built
// beside it, so a copy of the folder measures the libraries copied with it.
std::string director_folder();

// The commands as the server sends them.
std::vector<globals::byte_array> as_bytes(std::vector<std::string> const& commands);

}  // namespace road_bench
