#pragma once

#include <database/options.h>
#include <protocol/serializer.h>
#include <tavla_ledger/table_options.h>

namespace backgammon::tavla_ledger {

// A user's request for a new backgammon cash-game table: the framework's cash-game options
// with backgammon table options, as the nested records "cash_game_options" and
// "backgammon_table_options" on "user_cash_game_create_request_options.xml". The first
// argument of "e_backgammon_table_create_request", copied by the event machinery.
class user_cash_game_create_request_options : public protocol::serializer {
public:
    user_cash_game_create_request_options();
    user_cash_game_create_request_options(user_cash_game_create_request_options const& other);
    user_cash_game_create_request_options& operator=(
        user_cash_game_create_request_options const& other);
    ~user_cash_game_create_request_options() override;

    // Always false: every request falls under one key of a listener store, so a listener
    // filtered on one request hears them all.
    bool operator<(user_cash_game_create_request_options const& other) const;

    vantorin::database::cash_game_options cash_game_options;
    table_options backgammon_table_options;

private:
    void register_properties();
};

}  // namespace backgammon::tavla_ledger
