// Update installation on a tree the fuzzer builds: files, hidden entries, folders
// and symbolic links in "extracted_updates" and on the install side, with names
// and link targets from small tables, some pointing out of the install folder,
// some paths passing through the update's own folder as the install side sees it.
// Invariants: nothing outside the install folder changes; every file that stood in
// the install folder before still stands there after; no file of the update is
// lost: each stands installed or still in the update, as it was (the QML cache
// aside); nothing is installed below the update's own folder: what the update
// holds after, it held before, unchanged; and the report tells the truth, as the
// restart follows it: a run reported complete installed every regular file of the
// update byte for byte (less the QML cache, which it removes), and one reported
// failed had nothing to install or left something of the update behind. The lines
// it tells go to standard error and the log alike, each printable, whatever the
// names; a run reported failed tells one at least, one reported complete none, and
// "Nothing to install" stands exactly where the update held nothing but folders.
// The trees lie in one work folder in memory, emptied for each input.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include <iostream>
#include <memory>
#include <sstream>

#include <spdlog/sinks/ostream_sink.h>

#include <fuzz_support/memory_folder.h>
#include <fuzz_support/printable.h>
#include <fuzz_support/reading.h>
#include <globals/logger.h>
#include <update.h>

namespace fs = std::filesystem;

namespace {

using fuzz_support::fail;

char const* const names[] = {"a", "b", ".hidden", "sub", "x.qmlc", "bak", "work"};
// What a name may carry that a message must not show raw: a line end, a terminal
// escape, a byte that is no UTF-8.
char const* const unprintable = "\n\x1b[0m\xff";
char const* const link_targets[] = {"OUTSIDE", "OUTSIDE/kept", "..", ".", "sub", "../sub", "a"};
// The update's own folder as the install folder names it: the working folder "work"
// holds "extracted_updates".
char const* const own_folder = "work/extracted_updates";

// The regular files of a tree with their contents; links are recorded, never followed.
std::map<std::string, std::string> snapshot(fs::path const& root) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(root, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        fs::file_status const status = entry->symlink_status();
        // Lexically: relative() would resolve the links the walk records.
        std::string const name = entry->path().lexically_relative(root).string();
        if (fs::is_symlink(status)) {
            files[name] = "-> " + fs::read_symlink(entry->path()).string();
        } else if (fs::is_regular_file(status)) {
            std::ifstream in(entry->path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

// Reads operations from the input and builds the two trees. An operation is three
// bytes: a kind, a path, a content or link target. The kind's lowest bit picks the
// side (even: the update), kind / 2 % 3 what is made (file, folder, link), the
// kinds 6 to 11 of every 24 start the path at the update's own folder, and the
// kinds from 192 end its last name in unprintable text.
class tree_builder {
public:
    tree_builder(fs::path const& outside, fs::path const& install, fs::path const& update)
        : m_outside(outside), m_install(install), m_update(update) {}

    void build(std::uint8_t const* data, std::size_t size) {
        for (std::size_t next = 0; next + 3 <= size && next < 3 * 24; next += 3) {
            apply(data[next], data[next + 1], data[next + 2]);
        }
    }

private:
    // A path of one to three names below `base`.
    static fs::path path_below(fs::path made, std::uint8_t choice) {
        std::size_t const depth = 1 + choice % 3;
        for (std::size_t level = 0; level < depth; ++level) {
            made /= names[(choice / 3 + level * 5) % std::size(names)];
        }
        return made;
    }

    std::string target_of(std::uint8_t choice) const {
        std::string target = link_targets[choice % std::size(link_targets)];
        if (target.compare(0, 7, "OUTSIDE") == 0) {
            target = m_outside.string() + target.substr(7);
        }
        return target;
    }

    void apply(std::uint8_t kind, std::uint8_t where, std::uint8_t what) {
        fs::path base = kind % 2 == 0 ? m_update : m_install;
        if (kind / 6 % 4 == 1) {
            base /= own_folder;
        }
        fs::path path = path_below(base, where);
        if (kind >= 192) {
            path += unprintable;
        }
        std::error_code ignored;
        fs::create_directories(path.parent_path(), ignored);
        switch (kind / 2 % 3) {
            case 0: {
                std::ofstream(path, std::ios::binary) << "content " << int(what);
                break;
            }
            case 1:
                fs::create_directories(path, ignored);
                break;
            default:
                fs::create_symlink(target_of(what), path, ignored);
                break;
        }
    }

    fs::path m_outside;
    fs::path m_install;
    fs::path m_update;
};

std::string listing(std::map<std::string, std::string> const& files) {
    std::string text;
    for (auto const& [name, content] : files) {
        text += name + ": " + content + "\n";
    }
    return text;
}

// Whether the installed file at that path is one the QML cache removal takes: a
// ".qmlc" file with no folder named "bak" on its way.
bool is_qml_cache(fs::path const& relative) {
    if (relative.extension() != ".qmlc") {
        return false;
    }
    for (fs::path const& part : relative.parent_path()) {
        if (part == "bak") {
            return false;
        }
    }
    return true;
}

// The update's entries by their path below "extracted_updates": the regular files
// with their contents, anything else marked.
std::map<std::string, std::string> update_entries(fs::path const& update) {
    std::map<std::string, std::string> entries;
    std::error_code error;
    for (auto entry = fs::recursive_directory_iterator(update, error);
         !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
        fs::file_status const status = entry->symlink_status();
        std::string const name = entry->path().lexically_relative(update).string();
        if (fs::is_regular_file(status)) {
            std::ifstream in(entry->path(), std::ios::binary);
            entries[name] = std::string(std::istreambuf_iterator<char>(in), {});
        } else if (!fs::is_directory(status)) {
            entries[name] = "<no file>";
        }
    }
    return entries;
}

bool holds(std::map<std::string, std::string> const& files, std::string const& name,
           std::string const& content) {
    auto const found = files.find(name);
    return found != files.end() && found->second == content;
}

// Whether every regular file of the update stands installed byte for byte (the QML
// cache excepted), and the update had one at least and nothing else.
bool is_installed(std::map<std::string, std::string> const& update,
                  std::map<std::string, std::string> const& installed, std::string& missing) {
    bool has_file = false;
    for (auto const& [name, content] : update) {
        if (content == "<no file>" || (!is_qml_cache(name) && !holds(installed, name, content))) {
            missing = name;
            return false;
        }
        has_file = true;
    }
    missing = "no file";
    return has_file;
}

// A cache file of the update that fails to move is removed where it stays: such an
// update leaves no trace of its failure.
bool has_qml_cache(std::map<std::string, std::string> const& update) {
    for (auto const& [name, content] : update) {
        if (is_qml_cache(name)) {
            return true;
        }
    }
    return false;
}

// Every regular file of the update, the QML cache aside, stands installed or still
// in the update with its content; and the update holds nothing it did not hold
// before, so nothing was installed into it.
void check_update_kept(std::map<std::string, std::string> const& before,
                       std::map<std::string, std::string> const& after,
                       std::map<std::string, std::string> const& installed) {
    auto const trees = [&] {
        return "\nupdate before:\n" + listing(before) + "update after:\n" + listing(after);
    };
    for (auto const& [name, content] : before) {
        if (content != "<no file>" && !is_qml_cache(name) && !holds(installed, name, content) &&
            !holds(after, name, content)) {
            fail("an update file was lost", name + trees());
        }
    }
    for (auto const& [name, content] : after) {
        if (!holds(before, name, content)) {
            fail("a file was installed below the update's own folder", name + trees());
        }
    }
}

void check_report(client::update_result const& result,
                  std::map<std::string, std::string> const& update,
                  std::map<std::string, std::string> const& update_after,
                  std::map<std::string, std::string> const& installed) {
    std::string missing;
    bool const is_all_installed = is_installed(update, installed, missing);
    if (result.is_complete && (!is_all_installed || !update_after.empty())) {
        fail("an update reported complete did not install every file byte for byte",
             missing + "\nupdate:\n" + listing(update) + "installed:\n" + listing(installed));
    }
    if (!result.is_complete && is_all_installed && !has_qml_cache(update)) {
        fail("an update reported failed installed every file", listing(update));
    }
}

// What the run tells, on standard error and in the log, for one input.
class told_lines {
public:
    told_lines() : m_previous(std::cerr.rdbuf(m_errors.rdbuf())) {
        log().str("");
        globals::logging_enabled = true;
    }
    ~told_lines() {
        globals::logging_enabled = false;
        std::cerr.rdbuf(m_previous);
    }
    told_lines(told_lines const&) = delete;
    told_lines& operator=(told_lines const&) = delete;

    std::string errors() const { return m_errors.str(); }

    // The log of the whole run, one line a message; set up once.
    static std::ostringstream& log() {
        static std::ostringstream text;
        static bool const is_set_up = [] {
            auto const sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(text);
            sink->set_pattern("%v");
            globals::setup_logger({sink});
            return true;
        }();
        static_cast<void>(is_set_up);
        return text;
    }

private:
    std::ostringstream m_errors;
    std::streambuf* m_previous;
};

void check_told(std::string const& errors, std::string const& log,
                client::update_result const& result,
                std::map<std::string, std::string> const& update) {
    if (errors != log) {
        fail("standard error and the log tell different lines",
             "standard error:\n" + errors + "log:\n" + log);
    }
    std::istringstream lines(errors);
    bool has_nothing_to_install = false;
    for (std::string line; std::getline(lines, line);) {
        fuzz_support::check_printable(line, "a line the update tells");
        has_nothing_to_install = has_nothing_to_install || line.rfind("Nothing to install", 0) == 0;
    }
    if (result.is_complete != errors.empty()) {
        fail(result.is_complete ? "a complete update told a failure"
                                : "a failed update told no reason",
             errors);
    }
    if (has_nothing_to_install != update.empty()) {
        fail("\"Nothing to install\" told where it is not so", errors + listing(update));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
    fs::path const& root = fuzz_support::memory_folder("update_tree_fuzz");
    fuzz_support::empty_folder(root);
    fs::path const outside = root / "outside";
    fs::path const install = root / "install";
    fs::path const working = install / "work";
    fs::path const updates = working / "extracted_updates";
    fs::create_directories(outside);
    fs::create_directories(updates);
    std::ofstream(outside / "kept") << "outside";

    tree_builder(outside, install, updates).build(data, size);
    auto const outside_before = snapshot(outside);
    auto const install_before = snapshot(install);
    auto const update = update_entries(updates);

    told_lines const told;
    client::update_result const result = client::install_update(working.string());
    check_told(told.errors(), told_lines::log().str(), result, update);

    if (snapshot(outside) != outside_before) {
        fail("an update changed a file outside the install folder");
    }
    auto const install_after = snapshot(install);
    for (auto const& [name, content] : install_before) {
        bool const is_update_file = name.compare(0, 22, "work/extracted_updates") == 0;
        bool const is_cache = name.size() >= 5 && name.compare(name.size() - 5, 5, ".qmlc") == 0;
        if (!is_update_file && !is_cache && install_after.count(name) == 0) {
            fail("an installed file was lost", name + "\nbefore:\n" + listing(install_before) +
                                                   "after:\n" + listing(install_after));
        }
    }
    auto const update_after = update_entries(updates);
    check_update_kept(update, update_after, install_after);
    check_report(result, update, update_after, install_after);
    return 0;
}
