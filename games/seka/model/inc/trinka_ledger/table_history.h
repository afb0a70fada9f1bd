#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <QDateTime>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QVariant>

#include <database/history.h>
#include <database/kinds.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/match_history.h>
#include <trinka_ledger/step.h>

namespace seka::trinka_ledger {

// The hands played at one seka table while the user watches it. For the hand in progress
// it keeps a match history fed with the table's steps and the texts of the hand (table
// and game ids, each player's starting balance and final cards, the steps); at the hand's
// end it keeps the history among the table's finished ones and, when the own player sat
// in, adds the hand to the own player's hand-history file, "hand_history_<id>.xml" in the
// folder "hand_history" under the data folder.
//
// Made by the user interface per seka table after the seka director registered the step
// events. It joins the table's "e_match_create" and steps at priority 0, after the board
// and match, and "e_match_delete" at priority 3, while match and board still belong to
// the ending hand; it leaves exactly what it joined when it goes and frees an unfinished
// hand unsaved. Runs on the thread that raises the table's events; no lock.
class table_history : public vantorin::database::table_history {
public:
    // A hand restored from the file: game id, the own player's cards (rank, suit per
    // card), total pot, and the hand's history, which the caller owns (one per game,
    // shared by that game's entries).
    using restored_match = std::tuple<std::uint32_t, QList<QVariant>, double, match_history*>;

    static QString const m_history_root_path;
    static QString const m_xml_path_template;
    static std::string const m_table_id_label;
    static std::string const m_game_id_label;
    static std::string const m_player_id_label;
    static std::string const m_cards_label;
    static std::string const m_step_label;
    static std::string const m_bet_label;
    static std::string const m_check_label;
    static std::string const m_fold_label;
    static std::string const m_balance_label;
    static std::string const m_deal_label;
    static std::string const m_collect_pot_label;
    static std::string const m_show_cards_label;
    static std::string const m_show_raised_cards_label;
    static std::string const m_player_show_card_label;
    static std::string const m_win_label;
    static QString const m_rootLabel;
    static QString const m_tableLabel;
    static QString const m_idLabel;
    static QString const m_gameLable;
    static QString const m_stepLabel;
    static QString const m_stepsAttribute;
    static QString const m_cardsAttribute;
    static QString const m_playerLabel;
    static QString const m_nameAttribute;
    static QString const m_balanceAttribute;
    static QString const m_posAttribute;
    static QString const m_ownerNameAttribute;
    static QString const m_ownerIDAttribute;
    static QString const m_productIDAttribute;
    static QString const m_boardAttribute;
    static QString const m_seatAttribute;
    static QString const m_totalPotLabel;

    // The file's cap, which keeps a read bounded: a save that would pass it first moves
    // the oldest hands into a new file beside it, "hand_history_<id>.xml.archived-<UTC
    // time>", which is never read. A file up to past_cap_allowance beyond the cap, as
    // earlier versions left it by adding a hand to a file within it, is still read; a
    // larger one is set aside.
    //
    // The move happens once across a crash at any point: the archive is written as
    // "hand_history_<id>.xml.archiving-<UTC time>.<SHA-256 of the file before the move>",
    // the file is replaced, then the archive is named. A save that finds such a pending
    // archive first drops it where the file is still the one the move began from (the
    // replacement never happened: the file holds its hands), else names it; until that
    // succeeds the file is left as it is.
    //
    // A save holds the folder's save lock (game_kit's history_save_lock) from settling a
    // pending archive until the file is in place, so that another client sharing the data
    // folder saves before or after it, never between. A file that cannot be opened or read
    // is left as it is, with its pending archives, and the hand is not saved.
    static constexpr std::int64_t max_file_size = 64 * 1024 * 1024;
    static constexpr std::int64_t past_cap_allowance = 1024 * 1024;
    // restore_matches reads at most this many games of a table, the last ones.
    static constexpr int max_restored_games = 50;

    explicit table_history(vantorin::database::table* table);
    ~table_history() override;

    void set_self_player_id(int id) { m_self_player_id = id; }
    int get_self_player_id() const { return m_self_player_id; }
    // Another cap than max_file_size, for tests.
    void set_max_file_size(std::int64_t bytes) { m_max_file_size = bytes; }

    // The steps of a move into an archive, and the settling of a pending one.
    enum class archive_step {
        pending_written,  // the moved hands lie in the pending archive, and still in the file
        file_replaced,    // the file holds the kept hands; the archive is pending still
        archive_named,    // the archive bears its name: the move is done
        pending_settled,  // a pending archive a save found is named or dropped
    };
    // Test hooks: the UTC time the archives' names carry (the clock's where unset), and a
    // call after each step (a test ends the process there).
    struct archive_hooks {
        std::function<QDateTime()> clock;
        std::function<void(archive_step)> after_step;
    };
    void set_archive_hooks(archive_hooks hooks) { m_archive_hooks = std::move(hooks); }

    bool does_current_match_exist() const override;
    void persist_current_state() override;
    void join_to_events() override;
    void leave_from_events() override;
    void reset_current_match_data() override;
    // A new match of the table: begins a hand when none is in progress, then joins the
    // match's end.
    void handle_match_create(int id, std::string const& mode) override;

    // The hand begin, when no hand is in progress.
    void create_match();
    void match_step(trinka_ledger::step const& received);
    void individual_step(vantorin::database::player const* player,
                         trinka_ledger::step const& received);
    // The listener of "e_match_delete".
    void match_finished(int id);
    // The hand end: keeps the hand and saves it when the own player sat in.
    void finish_match();
    // Takes ownership.
    void add_match(match_history* finished);
    // The ids of the match's seated players.
    std::set<std::uint32_t> get_active_player_ids(match const* seka_match) const;

    // The hand-history file.
    void save_history_xml();
    std::vector<restored_match> restore_matches();
    bool read_match(QDomElement const& game, std::vector<restored_match>& restored);
    // False, with the steps read so far added, when the serializer refuses a step.
    bool insert_steps(QString const& steps, match_history& history);
    QList<QVariant> get_cards(QString const& cards);

    // The texts of the hand in progress, by key (test hook and diagnostics).
    std::map<std::string, std::string> const& get_current_match_data() const {
        return m_current_match_data;
    }

private:
    void begin_hand();
    void join_match_delete();
    bool is_own_player(std::uint32_t player_id) const;
    // The file of the own player; empty when there is none (own id not above 0, or no
    // data folder).
    QString history_file_path() const;

    match_history* m_current_match = nullptr;
    std::map<std::string, std::string> m_current_match_data;
    int m_self_player_id = 0;
    std::int64_t m_max_file_size = max_file_size;
    archive_hooks m_archive_hooks;
    // What the history joined, so that it leaves exactly that.
    bool m_joined_match_create = false;
    bool m_joined_match_delete = false;
    bool m_joined_step = false;
    bool m_joined_individual_step = false;
};

}  // namespace seka::trinka_ledger
