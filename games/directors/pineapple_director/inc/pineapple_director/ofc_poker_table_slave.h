#pragma once

#include <string>

#include <controller/slave.h>
#include <database/client_info.h>
#include <events/listener.h>
#include <globals/byte_array.h>

namespace ofc_poker::pineapple_director {

// The open-face poker table slave, one per table connection: the framework makes it and
// destroys it. It takes the server's commands sent to its name, follows its
// connection's progress and logs every broken rule of a command at critical level,
// dropping that command. It leaves every event it joined when it goes.
class ofc_poker_table_slave : public vantorin::controller::slave,
                              public events::listener<ofc_poker_table_slave> {
public:
    ofc_poker_table_slave(void* connection, std::string const& name, std::string const& extra,
                          vantorin::database::client_info const& client);
    ~ofc_poker_table_slave() override;

    void handle_command(globals::byte_array& command) override;
    void connected() override;
    void connecting() override;
};

}  // namespace ofc_poker::pineapple_director
