// Settings read on several threads at once while another thread replaces the settings
// file, under ThreadSanitizer: any data race is reported by the sanitizer and fails the
// run (its exit code is 66). Every reading is one of the values the file held, and
// nothing is told.

#include <stdlib.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include <globals/config.h>

namespace {

constexpr int reading_threads = 4;
constexpr int replacements = 300;

std::string value(int version) {
    return "/home/u/games, version " + std::to_string(version % 2);
}

// Replaces the file whole, as an editor that saves to a new file does.
void write_settings(std::filesystem::path const& folder, int version) {
    std::filesystem::path const written = folder / "table_client.ini.new";
    std::ofstream(written) << "[General]\nTEST_SETTING=" << value(version) << '\n';
    std::filesystem::rename(written, folder / "table_client.ini");
}

}  // namespace

int main() {
    char pattern[] = "/tmp/settings_tsan-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::filesystem::path const folder(pattern);
    QString const settings_folder = QString::fromStdString(folder.string());
    write_settings(folder, 0);

    std::atomic<bool> is_done{false};
    std::atomic<int> strange_readings{0};
    std::vector<std::thread> readers;
    for (int thread = 0; thread < reading_threads; ++thread) {
        readers.emplace_back([&] {
            std::ostringstream errors;
            while (!is_done) {
                QString const read =
                    globals::detail::config_value("TEST_SETTING", settings_folder, errors);
                bool const is_written = read == QString::fromStdString(value(0)) ||
                                        read == QString::fromStdString(value(1));
                strange_readings += is_written ? 0 : 1;
            }
            strange_readings += errors.str().empty() ? 0 : 1;
        });
    }
    for (int version = 1; version <= replacements; ++version) {
        write_settings(folder, version);
    }
    is_done = true;
    for (auto& reader : readers) {
        reader.join();
    }
    std::filesystem::remove_all(folder);
    std::printf("settings: %d replacements, %d strange readings\n", replacements,
                strange_readings.load());
    return strange_readings == 0 ? 0 : 1;
}
