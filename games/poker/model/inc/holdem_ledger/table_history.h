#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QDomElement>
#include <QList>
#include <QString>
#include <QVariant>

#include <database/history.h>
#include <game_kit/event_joins.h>
#include <globals/byte_array.h>
#include <holdem_ledger/match_history.h>
#include <holdem_ledger/step.h>

namespace poker::holdem_ledger {

class match;

// One hand read back from the hand-history file. The history is new and belongs to
// whoever receives the record.
struct hand_info {
    int match_id = 0;
    // Two integers a card, the rank number first and the suit number second.
    QList<QVariant> player_cards;
    QList<QVariant> flop_cards;
    double total_pot = 0.0;
    match_history* history = nullptr;
};

// The hands played at one poker table on behalf of the user's own player. For every hand
// it keeps a replayable match history fed with every step of the table and the texts the
// hand-history file needs; at the hand's end it hands the history over to the table's
// list of finished matches and, when the own player took part, adds the hand to the
// encrypted hand-history file. At tournament tables it keeps each player's bounty per
// match.
//
// The session (the framework) calls handle_match_create for every new match of the
// table; the history then joins "e_match_delete" (priority 3), "e_poker_step" (0 to record,
// 3 to read the pot before a win) and "e_poker_individual_step" (0) for that hand, and
// leaves exactly those joins when the hand ends or it is destroyed.
//
// The file lies under the data folder: hand_history/hand_history_<own id>/<kind>/
// <table id>.xml, or at a cyclone table .../GaleType/<owner id>/<entry transaction id>.xml.
// It is the XML text encrypted under a key that is a setting ("HAND_HISTORY_KEY"); it is
// replaced whole and atomically, under the folder's save lock; a file whose content cannot
// be read back is set aside beside itself, never lost, and one that cannot be opened or
// read is left as it is, the hand unsaved.
class table_history : public vantorin::database::table_history {
public:
    using match_data = std::map<globals::byte_array, globals::byte_array>;
    using bounty_map = std::map<unsigned int, double>;

    // The names of the file, its elements and attributes, and the keys of a hand's data.
    static QString const m_history_root_path;
    static QString const m_history_player_id_dir_path_template;
    static QString const m_final_xml_path_template;
    static QString const m_xml_path_template;
    static globals::byte_array const m_galeType;
    static globals::byte_array const m_tournamentType;
    static globals::byte_array const m_cashType;
    static QString const m_rootLabel;
    static QString const m_tableLabel;
    static QString const m_gamesLabel;
    static QString const m_gameLable;
    static QString const m_stepLabel;
    static QString const m_flopLabel;
    static QString const m_playerLabel;
    static QString const m_idLabel;
    static QString const m_tableIdLabel;
    static QString const m_stepsAttribute;
    static QString const m_cardsAttribute;
    static QString const m_balanceAttribute;
    static QString const m_bountyAttribute;
    static QString const m_posAttribute;
    static QString const m_seatAttribute;
    static QString const m_totalPotLabel;
    static QString const m_parentType;
    static QString const m_parentId;
    static QString const m_transactionId;
    static QString const m_nameAttribute;
    static QString const m_ownerNameAttribute;
    static QString const m_ownerIDAttribute;
    static QString const m_productIDAttribute;
    static QString const m_boardAttribute;
    static globals::byte_array const m_table_id_label;
    static globals::byte_array const m_game_id_label;
    static globals::byte_array const m_player_id_label;
    static globals::byte_array const m_cards_label;
    static globals::byte_array const m_flop_label;
    static globals::byte_array const m_step_label;
    static globals::byte_array const m_balance_label;
    static globals::byte_array const m_bounty_label;
    static globals::byte_array const m_bet_label;
    static globals::byte_array const m_check_label;
    static globals::byte_array const m_fold_label;
    static globals::byte_array const m_deal_label;
    static globals::byte_array const m_open_flop_label;
    static globals::byte_array const m_collect_pot_label;
    static globals::byte_array const m_show_cards_label;
    static globals::byte_array const m_show_raised_cards_label;
    static globals::byte_array const m_player_show_card_label;
    static globals::byte_array const m_win_label;
    static globals::byte_array const m_win_second_flop_label;
    static globals::byte_array const m_open_second_flop_label;
    static int const m_max_number_of_hands_per_file = 20;
    // A file larger than this is not read: it is set aside by the writer.
    static qint64 const max_file_size = 16 * 1024 * 1024;

    table_history(vantorin::database::table* table, int self_player_id);
    ~table_history() override;

    void set_self_player_id(int self_player_id);
    bool does_current_match_exist() const override;

    // A new match of the table: starts its hand and joins the hand's events.
    void handle_match_create(int id, std::string const& mode) override;
    // The match's end: the hand is persisted and its joins left.
    void handle_match_delete(int id);
    void create_match();
    void match_step(holdem_ledger::step const& received);
    void individual_step(vantorin::database::player const* player,
                         holdem_ledger::step const& received);
    void save_match_total_pot(holdem_ledger::step const& received);
    void persist_current_state() override;
    void reset_current_match_data() override;
    void join_to_events() override;
    void leave_from_events() override;

    // The ids of the players seated in the poker match.
    std::set<int> get_active_player_ids(match const* played) const;
    // The own player's entry transaction at this table; 0 when it holds no seat.
    int get_entry_transaction_id() const;
    void set_bounty(int match_id, bounty_map const& bounties);
    void save_bounties();
    bounty_map get_tournament_bounty_by_match_id(int match_id) const;

    // The hand-history file.
    void save_history_xml();
    // The newest hands of this table's file (at most 20), by ascending match id. Reading
    // never changes the file.
    std::vector<hand_info> restore_matches();
    bool read_match(QDomElement const& game, std::vector<hand_info>& records);
    void insert_steps(QString const& steps, match_history& history);
    QList<QVariant> get_cards(QString const& text);
    static globals::byte_array get_table_parentType(vantorin::database::table const& table);

private:
    globals::byte_array data_text(globals::byte_array const& key) const;
    // The file of the current hand; empty when it has none.
    QString writable_file();
    // The file this table's hands are read from; empty when there is none.
    QString readable_file() const;

    match_history* m_current_match_history = nullptr;
    std::map<int, bounty_map> m_bounties;
    match_data m_current_match_data;
    int m_self_player_id = 0;
    bool m_is_current_match_persisted = false;
    games::kit::event_joins m_joins;
};

}  // namespace poker::holdem_ledger
