/*
 * Installs unpacked updates over real folder trees and checks where each file ends up, what is
 * told about failures and how the process ends. install_tree builds the standard tree that the
 * tests then alter. The Update and most HostileUpdate tests call the installer within the test
 * process and capture its log and std::cerr, while the UpdateMode tests go through
 * run_update_mode, which forks a child because there the exit code and the restart count too. The
 * two case tables pair a function that arranges a tree with the expected outcome. A run moves
 * files out of the update, so each case gets a new tree, arranged before the run.
 */
#include "update.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <globals/logger.h>
#include <utilities/runner.h>

#include "test_support.h"

using client_test::path_bytes;

namespace {

// An installed client in "app" whose working folder "app/work" holds an unpacked
// update in "extracted_updates". Paths are relative to the test's folder.
class install_tree {
public:
    // The canonical path, as the tests compare whole paths with those the installer reports, and
    // the temporary folder may itself be reached through a link.
    install_tree() : m_base(QDir(m_folder.path()).canonicalPath()) {
        put("app/table_client", "old program");
        put("app/keep.txt", "kept");
        put("app/data/old.txt", "old data");
        // The update's files are table_client, data/new.txt and data/deeper/n.txt; tests that
        // count or list failures depend on exactly these three.
        put("app/work/extracted_updates/table_client", "new program");
        put("app/work/extracted_updates/data/new.txt", "new data");
        put("app/work/extracted_updates/data/deeper/n.txt", "deep");
        // Folders without a file, to show that the installer makes folders for the files that need
        // them and not for their own sake.
        QDir().mkpath(path("app/work/extracted_updates/empty/inner"));
    }

    // Qt cannot name every file a test makes (a name that is no UTF-8): the tree goes
    // by its bytes.
    ~install_tree() {
        // The overload with an error code does not throw, which a destructor must not do. Links
        // are removed themselves, not what they point to.
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(m_base).toStdString(), ignored);
    }
    install_tree(install_tree const&) = delete;
    install_tree& operator=(install_tree const&) = delete;

    QString path(QString const& relative) const { return m_base + "/" + relative; }
    QString app() const { return path("app"); }
    QString work() const { return path("app/work"); }
    QString update() const { return path("app/work/extracted_updates"); }
    client_test::test_folder const& folder() const { return m_folder; }

    void put(QString const& relative, QByteArray const& text) const {
        client_test::write_text(path(relative), text);
    }
    // A link at `relative` whose content is `target` as given.
    void link(QString const& target, QString const& relative) const {
        // symlink makes no folders, so the link's parent has to exist first.
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        // A relative target counts from the link's own folder: "data" at "app/alias" leads to
        // app/data, not to a folder beside the test's.
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(path(relative)).constData()),
                  0)
            << relative.toStdString();
    }
    void remove(QString const& relative) const { QDir(path(relative)).removeRecursively(); }
    // Follows links, so a link whose target is missing counts as absent; is_link looks at the link
    // itself.
    bool exists(QString const& relative) const { return QFileInfo::exists(path(relative)); }
    bool is_link(QString const& relative) const { return QFileInfo(path(relative)).isSymLink(); }
    QString text(QString const& relative) const { return client_test::read_text(path(relative)); }

private:
    // Declared before m_base, which is computed from it.
    client_test::test_folder m_folder;
    QString m_base;
};

// The captures are declared after the tree, so they end first and the log is detached before the
// tree is removed.
class Update : public testing::Test {
protected:
    install_tree m_tree;
    client_test::log_capture m_log{"%l %v", true};
    client_test::error_capture m_errors;
};

}  // namespace

TEST_F(Update, MovesTheTreeOverTheParentReplacingOldFiles) {
    client::update_result const result = client::install_update(path_bytes(m_tree.work()));
    EXPECT_EQ(result.install_folder, path_bytes(m_tree.app()));
    EXPECT_TRUE(result.is_complete);

    EXPECT_EQ(m_tree.text("app/table_client"), "new program");
    EXPECT_EQ(m_tree.text("app/data/new.txt"), "new data");
    EXPECT_EQ(m_tree.text("app/data/deeper/n.txt"), "deep");
    // The folders are merged: a file that the update does not bring stays beside the new ones.
    EXPECT_EQ(m_tree.text("app/data/old.txt"), "old data");
    EXPECT_EQ(m_tree.text("app/keep.txt"), "kept");
    // The source folders stay, emptied; a folder without files creates nothing.
    EXPECT_TRUE(QDir(m_tree.update() + "/data/deeper").isEmpty());
    // The file was moved, not copied, so its name is gone from the update.
    EXPECT_FALSE(m_tree.exists("app/work/extracted_updates/table_client"));
    EXPECT_TRUE(m_tree.exists("app/work/extracted_updates/empty/inner"));
    EXPECT_FALSE(m_tree.exists("app/empty"));
    EXPECT_EQ(m_log.text(), "");
    EXPECT_EQ(m_errors.text(), "");
}

// The old file is replaced, never removed first: the update's own file takes its
// name in one rename, and a reader that had the old one open keeps its content.
TEST_F(Update, ReplacesAFileInOneStep) {
    // Held open across the update: the handle stays with the old file even when the name comes to
    // mean another one.
    QFile old_file(m_tree.path("app/table_client"));
    ASSERT_TRUE(old_file.open(QIODevice::ReadOnly));
    struct stat before {};
    // The number of the new file is noted while it still lies in the update; afterwards that path
    // is gone.
    ASSERT_EQ(::stat(QFile::encodeName(m_tree.update() + "/table_client").constData(), &before), 0);

    EXPECT_TRUE(client::install_update(path_bytes(m_tree.work())).is_complete);

    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(m_tree.app() + "/table_client").constData(), &after), 0);
    // A rename keeps the inode number, while a copy written beside the original would have another
    // one.
    EXPECT_EQ(after.st_ino, before.st_ino);
    // Had the installer written into the old file, this handle would read the new text or a cut
    // one.
    EXPECT_EQ(old_file.readAll(), "old program");
}

TEST_F(Update, RemovesTheQmlCacheOutsideBakFolders) {
    struct cache_case {
        char const* path;
        bool stays;
    };
    // The rows fix the rule from each side: the ending must be exactly ".qmlc" in lower case, a
    // folder named "bak" at any depth above the file keeps it, and "Bak" does not. The working
    // folder is swept as well.
    cache_case const cases[] = {
        {"app/main.qmlc", false},        {"app/work/w.qmlc", false},
        {"app/qml/deep/x.qmlc", false},  {"app/Upper.QMLC", true},
        {"app/x.qmlc.txt", true},        {"app/bak/y.qmlc", true},
        {"app/bak/deeper/z.qmlc", true}, {"app/qml/bak/nested.qmlc", true},
        {"app/Bak/other.qmlc", false},
    };
    for (auto const& c : cases) {
        m_tree.put(c.path, "cache");
    }
    client::install_update(path_bytes(m_tree.work()));
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(m_tree.exists(c.path), c.stays);
    }
}

// Through a linked working folder "..", taken as text, would be the link's parent.
TEST_F(Update, WorksFromTheCanonicalWorkingFolder) {
    m_tree.link(m_tree.work(), "linked_work");
    EXPECT_EQ(client::install_update(path_bytes(m_tree.path("linked_work"))).install_folder,
              path_bytes(m_tree.app()));
    EXPECT_EQ(m_tree.text("app/table_client"), "new program");
    // The link stands in the test's own folder, so a ".." taken as text would have put the program
    // here instead of in app.
    EXPECT_FALSE(m_tree.exists("table_client"));
}

TEST_F(Update, AFolderThatCannotBeMadeLogsEachFileAndTheRestStillMoves) {
    m_tree.remove("app/data");
    // A plain file under the folder's name makes the creation of app/data fail with EEXIST.
    m_tree.put("app/data", "a file where the folder belongs");
    // A second file for the same folder, to see that each file gets its own line and not just the
    // first.
    m_tree.put("app/work/extracted_updates/data/second.txt", "second");

    EXPECT_FALSE(client::install_update(path_bytes(m_tree.work())).is_complete);

    EXPECT_EQ(m_tree.text("app/table_client"), "new program");
    EXPECT_EQ(m_tree.text("app/work/extracted_updates/data/new.txt"), "new data");
    EXPECT_EQ(m_tree.text("app/work/extracted_updates/data/second.txt"), "second");
    std::string const log = m_log.text();
    for (char const* name : {"new.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        std::string const source = (m_tree.update() + "/data/" + name).toStdString();
        std::string const target = (m_tree.app() + "/data/" + name).toStdString();
        EXPECT_NE(log.find("critical Cannot move file '" + source + "' to '" + target +
                           "': " + std::strerror(EEXIST) + "\n"),
                  std::string::npos)
            << log;
    }
    std::string const creation = "critical Cannot create directory '" + m_tree.app().toStdString() +
                                 "/data': " + std::strerror(EEXIST) + "\n";
    // Looks for the same line twice: the search goes on one character after the first hit, so a
    // second hit means that the folder was tried again. More than two are allowed, as
    // data/deeper/n.txt needs app/data too.
    std::size_t const first = log.find(creation);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(creation, first + 1), std::string::npos) << "tried again for the next file";
}

namespace {

// One hostile tree: what `arrange` adds to the standard one, whether the run is
// complete, a text the log must hold, and what must hold afterwards.
struct hostile_case {
    char const* name;
    // A plain function pointer, so the lambdas in the table capture nothing and work through the
    // tree they are given.
    void (*arrange)(install_tree const&);
    bool is_complete;
    char const* logged;
    void (*check)(install_tree const&);
};

// Most rows expect an incomplete run that still moves what it can. The rows with `true` mark the
// other side: unusual trees that must be installed in full.
hostile_case const hostile_cases[] = {
    {"an install folder that links outside takes nothing",
     [](install_tree const& t) {
         // Also creates the folder, so the link made next leads somewhere that could really take a
         // file.
         t.put("outside/kept.txt", "outside");
         t.link(t.path("outside"), "app/sub");
         // By its path this file belongs at app/sub/f, which the link would turn into outside/f.
         t.put("app/work/extracted_updates/sub/f", "update");
     },
     false, "critical Not installing through the symbolic link",
     [](install_tree const& t) {
         EXPECT_FALSE(t.exists("outside/f"));
         // Refusing a file must not lose it: it is still in the update with its content.
         EXPECT_EQ(t.text("app/work/extracted_updates/sub/f"), "update");
         EXPECT_EQ(t.text("app/table_client"), "new program") << "the rest still moves";
     }},
    {"a link back into the install folder lets no file overwrite another",
     [](install_tree const& t) {
         // app/alias and app/data are now the same folder, so data/f and alias/f would both land
         // on app/data/f, and the later move would destroy the earlier file.
         t.link("data", "app/alias");
         t.put("app/work/extracted_updates/data/f", "one");
         t.put("app/work/extracted_updates/alias/f", "two");
     },
     false, "critical Not installing through the symbolic link",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/data/f"), "one");
         EXPECT_EQ(t.text("app/work/extracted_updates/alias/f"), "two");
     }},
    {"links in the update are not installed",
     [](install_tree const& t) {
         t.put("outside/secret.txt", "outside");
         // One link to a folder and one to a file, as a walk through the tree meets them in
         // different ways: one it could enter, the other it could move.
         t.link(t.path("outside"), "app/work/extracted_updates/linked_folder");
         t.link(t.path("outside/secret.txt"), "app/work/extracted_updates/data/linked_file");
     },
     false, "critical Not installing the symbolic link",
     [](install_tree const& t) {
         EXPECT_FALSE(t.exists("app/linked_folder"));
         EXPECT_FALSE(t.exists("app/data/linked_file"));
         // The link is left as a link, neither moved nor replaced by what it points to.
         EXPECT_TRUE(t.is_link("app/work/extracted_updates/data/linked_file"));
         EXPECT_EQ(t.text("outside/secret.txt"), "outside");
         EXPECT_EQ(t.text("app/data/new.txt"), "new data");
     }},
    {"a linked update folder is not read",
     [](install_tree const& t) {
         // The real update has to go first, as the link takes its name.
         t.remove("app/work/extracted_updates");
         t.put("outside/table_client", "outside program");
         t.link(t.path("outside"), "app/work/extracted_updates");
     },
     false, "critical Cannot open the update folder",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/table_client"), "old program");
         // Had the link been followed, the move would have taken this file out of the outside
         // folder.
         EXPECT_TRUE(t.exists("outside/table_client"));
     }},
    {"an installed file that is a link is replaced, not written through",
     [](install_tree const& t) {
         t.put("outside/target.txt", "outside");
         // The link stands under the very name that the update's data/new.txt is moved to.
         t.link(t.path("outside/target.txt"), "app/data/new.txt");
     },
     true, "",
     [](install_tree const& t) {
         // A rename replaces the link itself. Opening the name and writing would have changed
         // outside/target.txt instead.
         EXPECT_FALSE(t.is_link("app/data/new.txt"));
         EXPECT_EQ(t.text("app/data/new.txt"), "new data");
         EXPECT_EQ(t.text("outside/target.txt"), "outside");
     }},
    {"hidden files and folders are installed",
     [](install_tree const& t) {
         // Names with a leading dot are left out of directory listings by default in Qt and many
         // tools, so a walk could miss them without a word.
         t.put("app/work/extracted_updates/.hidden", "hidden file");
         t.put("app/work/extracted_updates/.config/settings", "in a hidden folder");
     },
     true, "",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/.hidden"), "hidden file");
         EXPECT_EQ(t.text("app/.config/settings"), "in a hidden folder");
     }},
    {"a file whose target is a folder stays in the update",
     [](install_tree const& t) {
         // The folder holds a file, so the test also shows that no folder is cleared to make room.
         t.put("app/occupied/inside", "inside");
         t.put("app/work/extracted_updates/occupied", "a file where a folder stands");
     },
     false, "critical Cannot move file",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/occupied/inside"), "inside");
         EXPECT_EQ(t.text("app/work/extracted_updates/occupied"), "a file where a folder stands");
         EXPECT_EQ(t.text("app/table_client"), "new program");
     }},
    {"a file for the update's own folder stays, and so does the file it would replace",
     [](install_tree const& t) {
         // A folder at app/lib.so keeps the update's lib.so "2" from moving. So "2" is still there
         // when the nested "1" comes up, whose target is app/work/extracted_updates/lib.so, the
         // place of "2" itself. Without the refusal "1" would overwrite "2".
         QDir().mkpath(t.path("app/lib.so"));
         t.put("app/work/extracted_updates/lib.so", "2");
         t.put("app/work/extracted_updates/work/extracted_updates/lib.so", "1");
     },
     false, "critical Not installing into the update's own folder",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/work/extracted_updates/lib.so"), "2");
         EXPECT_EQ(t.text("app/work/extracted_updates/work/extracted_updates/lib.so"), "1");
         EXPECT_EQ(t.text("app/table_client"), "new program") << "the rest still moves";
     }},
    {"a folder below the update's own folder takes nothing, whichever is listed first",
     [](install_tree const& t) {
         // The nested f has app/work/extracted_updates/sub/f as its target, where "S" lies at the
         // start. Handled first it would overwrite "S"; handled second it would land in a folder
         // already emptied. Refusing it gives the same result in either order.
         t.put("app/work/extracted_updates/sub/f", "S");
         t.put("app/work/extracted_updates/work/extracted_updates/sub/f", "W");
     },
     false, "critical Not installing into the update's own folder",
     [](install_tree const& t) {
         EXPECT_EQ(t.text("app/sub/f"), "S");
         EXPECT_EQ(t.text("app/work/extracted_updates/work/extracted_updates/sub/f"), "W");
         // Holds when "S" has moved out and "W" has not taken its place.
         EXPECT_FALSE(t.exists("app/work/extracted_updates/sub/f"));
     }},
    {"no update folder", [](install_tree const& t) { t.remove("app/work/extracted_updates"); },
     false, "critical Cannot open the update folder",
     [](install_tree const& t) { EXPECT_EQ(t.text("app/table_client"), "old program"); }},
    {"an update of empty folders installs nothing",
     [](install_tree const& t) {
         // The standard update has files in it, so it is removed before the one with folders alone
         // is made.
         t.remove("app/work/extracted_updates");
         QDir().mkpath(t.path("app/work/extracted_updates/only/folders"));
     },
     false, "critical Nothing to install in",
     [](install_tree const& t) { EXPECT_FALSE(t.exists("app/only")); }},
};

}  // namespace

namespace {

// Standard error's lines as the "%l %v" log shows them at critical.
std::string as_critical_log(std::string const& lines) {
    std::string log;
    std::istringstream stream(lines);
    // getline drops the line's end and the loop puts it back: "a\nb\n" becomes "critical
    // a\ncritical b\n".
    for (std::string line; std::getline(stream, line);) {
        log += "critical " + line + "\n";
    }
    return log;
}

}  // namespace

TEST(HostileUpdate, StaysInsideTheInstallFolderLosesNothingAndReportsFailure) {
    for (auto const& c : hostile_cases) {
        SCOPED_TRACE(c.name);
        // Tree and captures are made anew for each row, so a text found in the log cannot come
        // from an earlier one.
        install_tree const tree;
        client_test::log_capture const log("%l %v", true);
        client_test::error_capture const errors;
        c.arrange(tree);
        EXPECT_EQ(client::install_update(path_bytes(tree.work())).is_complete, c.is_complete);
        EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
        // Compares the whole texts, which also fixes the order of the lines and rules out a log
        // line at another level.
        EXPECT_EQ(as_critical_log(errors.text()), log.text()) << "every line on standard error too";
        c.check(tree);
    }
}

// A target given below the source, seen from its parents up: nothing moves.
TEST(HostileUpdate, ATargetBelowTheSourceTakesNothing) {
    install_tree const tree;
    client_test::log_capture const log("%l %v", true);
    client_test::error_capture const errors;
    // Calls the moving step itself, as install_update works out its target from the working folder
    // and could not be given this one.
    client::move_counts const counts =
        client::move_extracted_update(tree.update(), tree.update() + "/data/deeper");
    EXPECT_EQ(counts.moved, 0);
    // The three files of the standard update; the folders under "empty" count neither as moved nor
    // as failed.
    EXPECT_EQ(counts.failed, 3);
    EXPECT_EQ(tree.text("app/work/extracted_updates/table_client"), "new program");
    EXPECT_EQ(tree.text("app/work/extracted_updates/data/deeper/n.txt"), "deep");
    EXPECT_FALSE(tree.exists("app/work/extracted_updates/data/deeper/table_client"));
    EXPECT_NE(log.text().find("critical Not installing into the update's own folder '" +
                              tree.update().toStdString() + "/data/deeper'"),
              std::string::npos)
        << log.text();
}

namespace {

// Serves as both the user id and the group id.
constexpr uid_t nobody = 65534;

// Gives the test's tree to `nobody`, for a child that drops root's rights.
void give_to_nobody(QString const& folder) {
    ::lchown(QFile::encodeName(folder).constData(), nobody, nobody);
    // The iterator lists what is below the folder but not the folder itself, which is why that one
    // is changed first. Hidden and System bring in dot files and broken links, and lchown changes
    // a link rather than its target.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        ::lchown(QFile::encodeName(entries.next()).constData(), nobody, nobody);
    }
}

// Permissions do not bind root: run as `nobody` then.
void drop_root_rights() {
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. If any of the three fails, the child ends with 96 rather than run the test with
    // root's rights.
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
        ::_exit(96);
    }
}

}  // namespace

// A move refused by the file system: the old file stays in place, the new one in
// the update, and the run is incomplete.
TEST(HostileUpdate, AReadOnlyTargetFolderKeepsTheOldFileAndTheNewOne) {
    install_tree const tree;
    // The same name as an installed file, so the test can tell which of the two contents stands
    // where afterwards.
    tree.put("app/work/extracted_updates/data/old.txt", "new content");
    // The temporary folder is open to its owner alone, so the child could not even enter the tree
    // as `nobody` if it still belonged to root.
    if (::geteuid() == 0) {
        give_to_nobody(tree.folder().path());
    }
    // Renaming a file into a folder needs write permission on the folder, not on the file, so 0555
    // on app/data is enough to refuse the move.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.path("app/data")).constData(), 0555), 0);

    // A child, as rights given up with setuid cannot be taken back and the test process still has
    // to clean up.
    client_test::child_end const end = client_test::run_in_child(tree.work(), {}, [&] {
        drop_root_rights();
        client_test::log_capture const log("%l %v", true);
        bool const is_complete = client::install_update(path_bytes(tree.work())).is_complete;
        // The captured log lives in the child's memory and would vanish with it; written to
        // standard error it reaches the test as end.errors.
        std::fputs(log.text().c_str(), stderr);
        // The _exit that follows flushes nothing itself. Its 3 for an incomplete run differs from
        // the 96, 97 and 98 that tell of a child that failed in other ways.
        std::fflush(nullptr);
        ::_exit(is_complete ? 0 : 3);
    });
    ::chmod(QFile::encodeName(tree.path("app/data")).constData(), 0755);

    EXPECT_EQ(end.code, 3) << end.errors;
    EXPECT_EQ(tree.text("app/data/old.txt"), "old data");
    EXPECT_EQ(tree.text("app/work/extracted_updates/data/old.txt"), "new content");
    EXPECT_NE(end.errors.find("critical Cannot move file '" + tree.update().toStdString() +
                              "/data/old.txt' to '" + tree.app().toStdString() +
                              "/data/old.txt': " + std::strerror(EACCES) + "\n"),
              std::string::npos)
        << end.errors;
    // The folder app is still writable, so one refused folder does not hold back the files for
    // others.
    EXPECT_EQ(tree.text("app/table_client"), "new program");
}

namespace {

enum class update_log { on, off };

// Update mode as a whole, in a child whose restarts are recorded unless asked. Its
// log goes to its standard error, behind the gate as in a client without --log
// when off.
client_test::child_end run_update_mode(
    install_tree const& tree, update_log log = update_log::on,
    client_test::start_mode starts = client_test::start_mode::recorded,
    std::function<void()> const& arrange_start = [] {}) {
    // apply_update is given no path and works from the current folder, which run_in_child sets to
    // the tree's working folder. A body that returns ends with 0, so a 1 comes from update mode
    // ending the process itself.
    return client_test::run_in_child(tree.work(), tree.folder().client_environment("update"), [&] {
        if (starts == client_test::start_mode::recorded) {
            client_test::record_starts_in(tree.path("detached.log"));
        }
        // Runs inside the child after the recorder is set, so that a test can change the folder or
        // arrange a fault without touching the test process.
        arrange_start();
        client_test::log_to_standard_error();
        // Must come after log_to_standard_error, which switches logging on.
        globals::logging_enabled = log == update_log::on;
        frontend::utilities::runner runner;
        runner.run("update test key");
        client::apply_update(runner, std::chrono::milliseconds(0));
    });
}

}  // namespace

// Installs, releases the key, restarts the client from the parent folder with no
// arguments and ends with code 0.
TEST(UpdateMode, RestartsFromTheParentAndEndsWithZero) {
    install_tree const tree;
    client_test::child_end const end = run_update_mode(tree);
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(tree.text("app/table_client"), "new program");
    // One line holds the folder, a tab, no arguments and the line's end. The recorder appends, so
    // comparing the whole file also shows that there was a single start.
    EXPECT_EQ(tree.text("detached.log"), tree.app() + "\t\n");
}

// Started in a folder whose name is no UTF-8 (as older systems and archives make
// them), update mode finds that folder again by its bytes: the update is installed,
// the QML cache removed, and the client starts in the install folder of those bytes.
TEST(UpdateMode, InstallsFromAFolderWhoseNameIsNoUtf8) {
    install_tree const tree;
    // The byte e9 on its own is no valid UTF-8 and a QString could not carry it, so this path is
    // kept and joined as bytes.
    std::string const app = path_bytes(tree.path("")) + "upd\xe9";
    client_test::write_bytes(app + "/table_client", "old program");
    client_test::write_bytes(app + "/main.qmlc", "cache");
    client_test::write_bytes(app + "/work/extracted_updates/table_client", "new program");

    client_test::child_end const end =
        run_update_mode(tree, update_log::on, client_test::start_mode::recorded, [&] {
            // The child already stands in the tree's usual working folder; this moves it on to the
            // one with the odd name. The recorder's file was opened before and is not affected.
            if (::chdir((app + "/work").c_str()) != 0) {
                ::_exit(95);
            }
        });

    EXPECT_EQ(end.code, 0) << end.errors;
    EXPECT_EQ(client_test::read_bytes(app + "/table_client"), "new program");
    EXPECT_FALSE(std::filesystem::exists(app + "/main.qmlc"));
    // Read as bytes, since read_text would replace the odd byte while decoding and the comparison
    // would fail.
    EXPECT_EQ(client_test::read_bytes(path_bytes(tree.path("detached.log"))), app + "\t\n");
}

namespace {

// An update tree, the exit status of update mode over it and every line the run
// tells, given its update folder and install folder.
struct told_case {
    char const* name;
    void (*arrange)(install_tree const&);
    int code;
    // A function and not a fixed list, as the paths in the lines are known only once the tree
    // exists.
    std::vector<std::string> (*lines)(std::string const& update, std::string const& app);
};

// Closes the expected lines when single files or links failed. The rows where the update folder
// cannot be opened or holds no files expect one line without it.
std::string const no_restart = "The update is not installed completely; no restart";

// The lines are compared as one text, so each row must give them in the order in which the run
// tells them.
told_case const told_cases[] = {
    {"a complete update", [](install_tree const&) {}, 0,
     [](std::string const&, std::string const&) { return std::vector<std::string>(); }},
    {"no update folder", [](install_tree const& t) { t.remove("app/work/extracted_updates"); }, 1,
     [](std::string const& update, std::string const&) {
         return std::vector<std::string>{"Cannot open the update folder '" + update +
                                         "': No such file or directory"};
     }},
    {"a symbolic link in place of the update folder",
     [](install_tree const& t) {
         t.remove("app/work/extracted_updates");
         t.put("outside/table_client", "outside program");
         t.link(t.path("outside"), "app/work/extracted_updates");
     },
     1,
     [](std::string const& update, std::string const&) {
         // The end of this line is the installer's own wording, where the neighbouring rows show
         // the system's error text.
         return std::vector<std::string>{"Cannot open the update folder '" + update +
                                         "': a symbolic link, refused"};
     }},
    {"a file in place of the update folder",
     [](install_tree const& t) {
         t.remove("app/work/extracted_updates");
         t.put("app/work/extracted_updates", "no folder");
     },
     1,
     [](std::string const& update, std::string const&) {
         return std::vector<std::string>{"Cannot open the update folder '" + update +
                                         "': Not a directory"};
     }},
    {"an update of empty folders",
     [](install_tree const& t) {
         t.remove("app/work/extracted_updates");
         QDir().mkpath(t.path("app/work/extracted_updates/only/folders"));
     },
     1,
     [](std::string const& update, std::string const&) {
         return std::vector<std::string>{"Nothing to install in '" + update + "'"};
     }},
    {"a file whose target is a folder",
     [](install_tree const& t) {
         t.put("app/occupied/inside", "x");
         t.put("app/work/extracted_updates/occupied", "y");
     },
     1,
     [](std::string const& update, std::string const& app) {
         // The system refuses to rename a file over a folder, and its reason closes the line.
         return std::vector<std::string>{
             "Cannot move file '" + update + "/occupied' to '" + app + "/occupied': Is a directory",
             no_restart};
     }},
    {"a file where a folder is needed, told again for each file",
     [](install_tree const& t) {
         t.remove("app/data");
         t.put("app/data", "a file where the folder belongs");
     },
     1,
     [](std::string const& update, std::string const& app) {
         std::string const creation = "Cannot create directory '" + app + "/data': File exists";
         // Two files need app/data: data/new.txt and data/deeper/n.txt. Each tries to create it
         // and fails, so the creation line comes twice. The second also names app/data and not
         // app/data/deeper, as the way there is already blocked one level up.
         return std::vector<std::string>{creation,
                                         "Cannot move file '" + update + "/data/new.txt' to '" +
                                             app + "/data/new.txt': File exists",
                                         creation,
                                         "Cannot move file '" + update +
                                             "/data/deeper/n.txt' to '" + app +
                                             "/data/deeper/n.txt': File exists",
                                         no_restart};
     }},
    {"a symbolic link where a folder is needed",
     [](install_tree const& t) {
         t.put("outside/kept.txt", "outside");
         t.link(t.path("outside"), "app/sub");
         t.put("app/work/extracted_updates/sub/f", "update");
     },
     1,
     [](std::string const& update, std::string const& app) {
         // One refused file gives two lines: the first names the link, the second the file that
         // stays behind because of it, with a reason of its own in place of a system error.
         return std::vector<std::string>{
             "Not installing through the symbolic link '" + app + "/sub'",
             "Cannot move file '" + update + "/sub/f' to '" + app +
                 "/sub/f': its folder is refused",
             no_restart};
     }},
    {"a symbolic link in the update",
     [](install_tree const& t) {
         t.put("outside/secret.txt", "outside");
         t.link(t.path("outside/secret.txt"), "app/work/extracted_updates/data/linked_file");
     },
     1,
     [](std::string const& update, std::string const&) {
         // A link is told once by its own line; no "Cannot move file" follows, as no move was
         // tried.
         return std::vector<std::string>{
             "Not installing the symbolic link '" + update + "/data/linked_file'", no_restart};
     }},
    {"a file for the update's own folder",
     [](install_tree const& t) {
         // Its target is app/work/extracted_updates/f, which lies inside the folder being emptied.
         t.put("app/work/extracted_updates/work/extracted_updates/f", "x");
     },
     1,
     [](std::string const& update, std::string const& app) {
         return std::vector<std::string>{
             "Not installing into the update's own folder '" + app + "/work/extracted_updates'",
             "Cannot move file '" + update + "/work/extracted_updates/f' to '" + app +
                 "/work/extracted_updates/f': its folder is refused",
             no_restart};
     }},
    {"a name that is no printable text",
     [](install_tree const& t) {
         // Holds a line break, an escape byte and ff, which is no UTF-8. Told as they are, the
         // first would split one failure into two lines and the second could steer a terminal.
         std::string const name = "odd\nname\x1b[0m\xff";
         // A folder of the same name in app makes the move fail, which is what brings the name
         // into a message.
         ASSERT_EQ(::mkdir((QFile::encodeName(t.app()).toStdString() + "/" + name).c_str(), 0755),
                   0);
         std::ofstream(QFile::encodeName(t.update()).toStdString() + "/" + name) << "x";
     },
     1,
     [](std::string const& update, std::string const& app) {
         // The unprintable bytes are expected as written escapes, a backslash with n, x1b or xff,
         // while printable characters such as "[0m" stay as they are.
         return std::vector<std::string>{"Cannot move file '" + update +
                                             "/odd\\nname\\x1b[0m\\xff' to '" + app +
                                             "/odd\\nname\\x1b[0m\\xff': Is a directory",
                                         no_restart};
     }},
};

}  // namespace

// With the log off as well, a failed run says why on standard error, one line for
// each failure, and ends with 1 and no restart; with the log on, each line goes to
// the log too.
TEST(UpdateMode, AFailureIsToldOnStandardErrorAndEndsWithOneAndNoRestart) {
    for (update_log const log : {update_log::off, update_log::on}) {
        for (auto const& c : told_cases) {
            SCOPED_TRACE(std::string(c.name) + (log == update_log::on ? ", log on" : ", log off"));
            install_tree const tree;
            c.arrange(tree);
            client_test::child_end const end = run_update_mode(tree, log);
            EXPECT_EQ(end.code, c.code);
            std::string told;
            for (std::string const& line :
                 c.lines(tree.update().toStdString(), tree.app().toStdString())) {
                // Log and std::cerr share the child's standard error here. With the log on, a
                // failure X is expected as "critical X" and then "X"; with it off, as "X" alone.
                told += (log == update_log::on ? "critical " + line + "\n" : "") + line + "\n";
            }
            EXPECT_EQ(end.errors, told);
            // A missing file also reads as empty, so this asks for a recorded restart exactly when
            // the code is 0.
            EXPECT_EQ(tree.text("detached.log").isEmpty(), c.code != 0);
        }
    }
}

// The update installs a client without its execute bits (an archive unpacked
// without modes): the restart cannot run it, and the run says so and ends with 1.
// The program is named as this test program, which the real start looks for.
TEST(UpdateMode, AClientThatCannotStartIsLoggedAndEndsWithOne) {
    install_tree const tree;
    QString const program = client_test::program_name();
    tree.put("app/work/extracted_updates/" + program, "not a program");
    // Without any execute bit even root may not run the file, so the start fails with EACCES
    // whoever runs the test.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.update() + "/" + program).constData(), 0644), 0);

    client_test::child_end const end =
        run_update_mode(tree, update_log::on, client_test::start_mode::real);

    EXPECT_EQ(end.code, 1);
    // The installation itself succeeded; what fails the run is the restart after it.
    EXPECT_EQ(tree.text("app/" + program), "not a program");
    EXPECT_NE(end.errors.find("critical Cannot start the client '" + tree.app().toStdString() +
                              "/" + program.toStdString() + "': " + std::strerror(EACCES) + "\n"),
              std::string::npos)
        << end.errors;
}

namespace {

// How many times `line` stands as a whole line in `text`.
int count_lines(std::string const& text, std::string const& line) {
    int count = 0;
    // Goes on one character after each hit, so a hit within a longer line does not hide a whole
    // line further on.
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
        // A whole line starts at the text's beginning or after a line break and has a line break
        // after it. In "critical X\nX\n" the first X follows a space and is not counted, so "X"
        // gives 1. A last line without its line break does not count.
        bool const is_whole =
            (at == 0 || text[at - 1] == '\n') && text.compare(at + line.size(), 1, "\n") == 0;
        count += is_whole ? 1 : 0;
    }
    return count;
}

}  // namespace

// A start whose process is killed before the client runs (the out-of-memory killer,
// a kill), or stuck before it (a folder on a file system that no longer answers), is
// no restart: the run says so at critical and on standard error, as the log may be
// off, and ends with 1.
TEST(UpdateMode, AStartThatDiesOrHangsIsToldAndEndsWithOne) {
    for (auto const& c : client_test::start_fault_cases()) {
        SCOPED_TRACE(c.name);
        install_tree const tree;
        QString const program = client_test::program_name();
        tree.put("app/work/extracted_updates/" + program, "never run");
        // Executable, so that a missing permission cannot be what stops the start; the fault must
        // be.
        ASSERT_EQ(::chmod(QFile::encodeName(tree.update() + "/" + program).constData(), 0755), 0);

        // The fault is set in the child, through arrange_start, so it cannot leak into later tests
        // in this process.
        client_test::child_end const end = run_update_mode(
            tree, update_log::on, client_test::start_mode::real, [&] { c.arrange(); });

        EXPECT_EQ(end.code, 1);
        std::string const told = c.told((tree.app() + "/" + program).toStdString());
        EXPECT_EQ(count_lines(end.errors, "critical " + told), 1) << end.errors;
        // The critical line contains the same text, but count_lines skips it, so this proves a
        // separate plain line.
        EXPECT_EQ(count_lines(end.errors, told), 1) << end.errors;
    }
}
