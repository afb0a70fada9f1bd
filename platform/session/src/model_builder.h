#pragma once

#include <map>

#include <session/table_session.h>

namespace session {

// The session's stand-in for a director: on the framework's creation events it
// builds the objects of the products it has models for, as a director builds its
// own (priority 2, the product tested first), and hands them to their owners. It
// joins on construction and leaves on destruction.
class table_session::model_builder {
public:
    model_builder();
    ~model_builder();
    model_builder(model_builder const&) = delete;
    model_builder& operator=(model_builder const&) = delete;

    void set(unsigned product, game_models models);

    void cash_game_table_options_create(vantorin::database::cash_game* cash);
    void cyclone_table_options_create(vantorin::database::cyclone_distributor* cyclone);
    void tournament_table_options_create(vantorin::database::tournament* tournament, int index,
                                         std::string const& mode);
    void table_category_options_create(vantorin::database::table_category* category, int index,
                                       std::string const& mode);
    void match_create(vantorin::database::table* table, int id, std::string const& mode);
    void board_create(vantorin::database::table* table, int id, std::string const& mode);

private:
    // The models of the product of that id; null without them and for a missing
    // product, so an object without owners builds nothing.
    game_models const* models_for(vantorin::database::object const* product) const;

    std::map<unsigned, game_models> m_models;
};

}  // namespace session
