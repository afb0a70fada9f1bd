/*
 * Times how long a table history takes to add the current hand to its XML file and to restore
 * hands from it, over a shorter file and one close to the size limit. A fixture plays one hand
 * through the step events, saves it once and multiplies the saved game text into a large file. The
 * benchmark bodies put that file in place and call the history inside the timed loop. The fixture
 * has to exist before any file can be built, since the template hand comes from its own save.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <database/finder.h>
#include <database/multi_parent_finder.h>
#include <database/seat.h>
#include <events/manager.h>
#include <events/registration.h>
#include <session/table_session.h>
#include <trinka_ledger/board.h>
#include <trinka_ledger/match.h>
#include <trinka_ledger/table_category_options.h>
#include <trinka_ledger/table_history.h>
#include <trinka_ledger/table_options.h>

namespace {

namespace seka_model = seka::trinka_ledger;
using vantorin::database::player;
using vantorin::database::table;

// Leaves 4096 bytes of room below the history's limit for the hand that the timed save adds.
constexpr std::int64_t just_under_limit = seka_model::table_history::max_file_size - 4096;

// One seka table with the own player 17 and a hand in progress, its history writing into
// a temporary data folder.
class seka_hand {
public:
    seka_hand() {
        qputenv("TABLE_CLIENT_DATA_DIR", m_folder.path().toUtf8());
        events::manager::register_event<table const*, seka_model::step>("e_seka_step");
        events::manager::register_event<table const*, player const*, seka_model::step>(
            "e_seka_individual_step");
        m_session.use_models(
            4, session::models_of<seka_model::match, seka_model::board, seka_model::table_options,
                                  seka_model::table_category_options>());
        session::table_setup setup;
        setup.product = 4;
        setup.seats = {{17, true, 0, 1500.0}, {18, true, 0, 800.0}, {19, true, 0, 650.0}};
        setup.game_type = {4, 0, 3, false};
        m_table = m_session.open_table(setup);
        m_history = std::make_unique<seka_model::table_history>(m_table);
        m_history->set_self_player_id(17);
        m_session.start_match(m_table, 1);
        auto* const seka_board = dynamic_cast<seka_model::board*>(m_table->get_board(0));
        // The reset sizes the seat list to the table's options; the board skips steps for a seat
        // outside that list. Seats count from 1, so the steps name seats 1 to 3, not players 17 to
        // 19, and wager 10, 20 and 30.
        seka_board->reset();
        for (unsigned seat = 1; seat <= 3; ++seat) {
            seka_board->deal(seat, 3);
            seka_model::step wager;
            wager.set_type(seka_model::step::wager);
            wager.set_current_player(seat);
            wager.set_wager(10.0 * seat);
            events::utilities::raise<table const*, seka_model::step>("e_seka_step", m_table, wager);
        }
    }

    ~seka_hand() {
        // The history goes first, while the variable still names its folder and the session still
        // holds its table.
        m_history.reset();
        qunsetenv("TABLE_CLIENT_DATA_DIR");
    }

    QString file() const { return m_folder.path() + "/hand_history/hand_history_17.xml"; }

    // A file of earlier hands: this hand's game, saved once, repeated under new ids up to
    // `games` or the size limit.
    QByteArray earlier_hands(std::int64_t games, std::int64_t size_limit) {
        QFile::remove(file());
        m_history->save_history_xml();
        QByteArray const saved = read(file());
        int const game_start = saved.indexOf("  <GAME ");
        // The 8 covers the seven characters of the closing tag and the line break after it, so
        // that copies follow each other cleanly.
        int const game_end = saved.indexOf("</GAME>", game_start) + 8;
        QByteArray const game = saved.mid(game_start, game_end - game_start);
        QByteArray bytes = saved.left(game_start);
        QByteArray const tail = saved.mid(game_end);
        for (std::int64_t id = 1; id <= games; ++id) {
            QByteArray numbered = game;
            // Relies on the constructor starting match 1: with another number there, nothing would
            // be replaced and the copies would share one id.
            numbered.replace("id=\"1\"",
                             "id=\"" + QByteArray::number(static_cast<qlonglong>(id)) + "\"");
            // Counting the tail keeps the finished file within the limit. With a head of 100
            // bytes, games of 500, a tail of 20 and a limit of 1200, two games give 1120; a third
            // would give 1620 and ends the loop.
            if (bytes.size() + numbered.size() + tail.size() > size_limit) {
                break;
            }
            bytes += numbered;
        }
        return bytes + tail;
    }

    void write(QByteArray const& bytes) const {
        QFile out(file());
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            out.write(bytes);
        }
    }

    static QByteArray read(QString const& path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }

    seka_model::table_history& history() { return *m_history; }

private:
    // Members are destroyed in reverse order, so the folder outlasts the session and the history.
    QTemporaryDir m_folder;
    session::table_session m_session;
    table* m_table = nullptr;
    std::unique_ptr<seka_model::table_history> m_history;
};

void save_into(benchmark::State& state, std::int64_t games) {
    seka_hand hand;
    QByteArray const earlier = hand.earlier_hands(games, just_under_limit);
    for (auto _ : state) {
        state.PauseTiming();
        // Each save adds a hand, so the file is put back, untimed, to keep every iteration at the
        // same starting size.
        hand.write(earlier);
        state.ResumeTiming();
        hand.history().save_history_xml();
    }
    state.counters["file_MiB"] = static_cast<double>(earlier.size()) / (1024.0 * 1024.0);
}

void restore_from(benchmark::State& state, std::int64_t games) {
    seka_hand hand;
    QByteArray const earlier = hand.earlier_hands(games, just_under_limit);
    hand.write(earlier);
    for (auto _ : state) {
        std::vector<seka_model::table_history::restored_match> restored =
            hand.history().restore_matches();
        benchmark::DoNotOptimize(restored.data());
        state.PauseTiming();
        // The caller owns the restored histories, so they are freed here, outside the timing.
        for (auto const& entry : restored) {
            delete std::get<3>(entry);
        }
        state.ResumeTiming();
    }
    state.counters["file_MiB"] = static_cast<double>(earlier.size()) / (1024.0 * 1024.0);
}

// About 1.07 billion, so the size limit ends the copying rather than the count.
std::int64_t const as_many_as_fit = std::int64_t{1} << 30;

void save_into_1000_hands(benchmark::State& state) {
    save_into(state, 1000);
}

void save_into_just_under_64_mib(benchmark::State& state) {
    save_into(state, as_many_as_fit);
}

void restore_from_1000_hands(benchmark::State& state) {
    restore_from(state, 1000);
}

void restore_from_just_under_64_mib(benchmark::State& state) {
    restore_from(state, as_many_as_fit);
}

}  // namespace

// The library may call a benchmark function several times to settle its iteration count; each call
// builds its own fixture and file before the timed loop.
BENCHMARK(save_into_1000_hands)->Unit(benchmark::kMillisecond);
BENCHMARK(save_into_just_under_64_mib)->Unit(benchmark::kMillisecond);
BENCHMARK(restore_from_1000_hands)->Unit(benchmark::kMillisecond);
BENCHMARK(restore_from_just_under_64_mib)->Unit(benchmark::kMillisecond);

// The histories read the data folder beside a core application, as in the client.
int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
