/*
 * Checks the history files' life on a real file system: reading under a size cap, setting aside,
 * renaming, removing and replacing, and then the helpers that build names and paths. The file
 * tests work in the temporary folder of HistoryFolder and look at three things after a call: its
 * result, the names left in the folder and the bytes in them. Failures are brought about with
 * permissions, occupied names and a file size limit, and their reasons are read from captured_log.
 * A test that takes permissions away from a folder gives them back, since the folder must be
 * removable at the end.
 */
#include <game_kit/history_store.h>

#include <string>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <test_support/captured_log.h>
#include <test_support/file_size_limit.h>

#include "history_folder.h"

namespace {

using games::kit::history_file_rules;
using games::kit::history_reading;

// One game's reading rules, with its name to tell the rounds of a loop apart in a failure message.
struct game_rules {
    char const* game;
    history_file_rules rules;
};

// Poker keeps an encrypted file of at most 21 hands, seka a plain one of every hand.
game_rules const both_games[] = {
    {"poker", {16 * 1024 * 1024}},
    {"seka", {64 * 1024 * 1024}},
};

class HistoryStore : public games::kit::testing::HistoryFolder {
protected:
    // A file of that size, its bytes zero, without writing them.
    void sized(QString const& file_path, qint64 size) const {
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(size));
    }
};

}  // namespace

TEST_F(HistoryStore, ReadsAFileUpToTheGamesCap) {
    for (game_rules const& g : both_games) {
        SCOPED_TRACE(g.game);
        // Filled beforehand, so that a read which leaves the buffer untouched can be told from one
        // that sets it.
        QByteArray bytes = "stale";
        EXPECT_EQ(read_history_file(path("none.xml"), g.rules, bytes), history_reading::missing);

        // The cap itself is still allowed: for poker 16 * 1024 * 1024 = 16777216 bytes are read,
        // and 16777217 are damaged.
        sized(path("at_cap.xml"), g.rules.max_file_size);
        EXPECT_EQ(read_history_file(path("at_cap.xml"), g.rules, bytes), history_reading::read);
        EXPECT_EQ(bytes.size(), g.rules.max_file_size);
        EXPECT_EQ(bytes.count('\0'), g.rules.max_file_size);

        sized(path("past_cap.xml"), g.rules.max_file_size + 1);
        EXPECT_EQ(read_history_file(path("past_cap.xml"), g.rules, bytes),
                  history_reading::damaged);
        // The buffer still held the whole file of the read before; a damaged file must not leave
        // those bytes to the caller.
        EXPECT_TRUE(bytes.isEmpty());
    }
}

TEST_F(HistoryStore, ReadsSmallAndEmptyFilesWhole) {
    write(path("small.xml"), "<ROOT/>");
    write(path("empty.xml"), "");
    for (game_rules const& g : both_games) {
        SCOPED_TRACE(g.game);
        QByteArray bytes;
        EXPECT_EQ(read_history_file(path("small.xml"), g.rules, bytes), history_reading::read);
        EXPECT_EQ(bytes, QByteArray("<ROOT/>"));
        // An empty file counts as read, not as missing or damaged. The buffer held "<ROOT/>" until
        // now, so finding it empty shows that the read replaced it.
        EXPECT_EQ(read_history_file(path("empty.xml"), g.rules, bytes), history_reading::read);
        EXPECT_TRUE(bytes.isEmpty());
    }
}

// Something is there under the name, so the answer is not missing, though it can never be read as
// a history.
TEST_F(HistoryStore, AFolderInPlaceOfTheFileIsDamaged) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("folder.xml"));
    for (game_rules const& g : both_games) {
        SCOPED_TRACE(g.game);
        QByteArray bytes;
        EXPECT_EQ(read_history_file(path("folder.xml"), g.rules, bytes), history_reading::damaged);
    }
}

// Nothing is known of what a file holds that cannot be opened, or of one in a folder that
// cannot be searched: it is unread, neither damaged nor missing, and the log says why.
TEST_F(HistoryStore, AnUnopenableFileIsUnread) {
    // Permission bits do not stop root, so the refusals expected below would not come.
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    write(path("locked.xml"), "<ROOT/>");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("closed"));
    // Written before the folder is closed; afterwards this path could not be reached.
    write(path("closed/history.xml"), "<ROOT/>");
    ASSERT_TRUE(QFile::setPermissions(path("locked.xml"), QFileDevice::WriteOwner));
    // Read without execute permission lets the folder be listed but not searched, so even whether
    // the file exists cannot be found out.
    ASSERT_TRUE(QFile::setPermissions(path("closed"), QFileDevice::ReadOwner));
    for (char const* name : {"locked.xml", "closed/history.xml"}) {
        SCOPED_TRACE(name);
        // A new log for each name, so exactly one line is expected each time.
        test_support::captured_log log;
        QByteArray bytes = "stale";
        EXPECT_EQ(read_history_file(path(name), both_games[0].rules, bytes),
                  history_reading::unread);
        EXPECT_TRUE(bytes.isEmpty());
        EXPECT_EQ(log.critical_lines(),
                  std::vector<std::string>{"Hand-history file " + path(name).toStdString() +
                                           " not read: Permission denied"});
    }
    // Without search and write permission the file inside could not be deleted, and the temporary
    // folder would stay behind.
    QFile::setPermissions(path("closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(HistoryStore, SetsADamagedFileAsideWholeNeverOverAnother) {
    // The number at the end is optional: it appears only if both files are set aside in the same
    // millisecond and the plain name is taken.
    QRegularExpression const aside_name(R"(^history\.xml\.damaged-\d{8}T\d{6}\.\d{3}Z(-\d+)?$)");
    write(path("history.xml"), "first damaged");
    ASSERT_TRUE(games::kit::set_history_file_aside(path("history.xml")));
    write(path("history.xml"), "second damaged");
    ASSERT_TRUE(games::kit::set_history_file_aside(path("history.xml")));

    QStringList const kept = names();
    ASSERT_EQ(kept.size(), 2);
    QStringList contents;
    for (QString const& name : kept) {
        EXPECT_TRUE(aside_name.match(name).hasMatch()) << name.toStdString();
        contents.append(QString::fromUtf8(read(path(name))));
    }
    // Sorted by content, so the check does not depend on which of the two names comes first in the
    // listing.
    contents.sort();
    EXPECT_EQ(contents, QStringList({"first damaged", "second damaged"}));
}

TEST_F(HistoryStore, AMissingFileIsNotSetAside) {
    // Fails without creating anything under the new name either.
    EXPECT_FALSE(games::kit::set_history_file_aside(path("none.xml")));
    EXPECT_TRUE(names().isEmpty());
}

TEST_F(HistoryStore, StampsNamesWithTheUtcTime) {
    // 12:15 at two hours ahead of UTC is 10:15 UTC, hence T101500; the 123 milliseconds follow the
    // point.
    QDateTime const time(QDate(2026, 3, 1), QTime(12, 15, 0, 123), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(games::kit::name_stamp(time), "20260301T101500.123Z");
}

// The clock set back onto a millisecond whose names are taken, by files, a folder and a
// link to nothing: the name gets the first free number, however many are taken.
TEST_F(HistoryStore, AFreeNameIsAlwaysFound) {
    QString const stamp = "20260301T101500.123Z";
    // The first choice has no number: the file's name, the label and the stamp, joined by "-".
    // Numbers start at 2.
    QString const first = path("history.xml.archived-" + stamp);
    EXPECT_EQ(games::kit::free_name_beside(path("history.xml"), "archived", stamp), first);

    write(first, "taken");
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("history.xml.archived-" + stamp + "-2"));
    // The link's target does not exist, so a check that follows links would call this name free.
    // It has to count as taken.
    ASSERT_TRUE(QFile::link(path("none"), first + "-3"));
    // With the plain name, -2 and -3 this fills every name up to -150, which leaves -151 as the
    // first free one.
    for (int taken = 4; taken <= 150; ++taken) {
        write(first + "-" + QString::number(taken), "taken");
    }
    EXPECT_EQ(games::kit::free_name_beside(path("history.xml"), "archived", stamp), first + "-151");
    EXPECT_EQ(read(first), QByteArray("taken"));
}

TEST_F(HistoryStore, RenamesAFileNeverOverAnother) {
    write(path("pending"), "archive");
    EXPECT_TRUE(games::kit::rename_history_file(path("pending"), path("archive")));
    EXPECT_EQ(names(), QStringList{"archive"});
    EXPECT_EQ(read(path("archive")), QByteArray("archive"));

    // The target is now taken, so the rename must fail with both files unchanged; a plain POSIX
    // rename would replace the archive without a word.
    write(path("pending"), "another");
    test_support::captured_log log;
    EXPECT_FALSE(games::kit::rename_history_file(path("pending"), path("archive")));
    EXPECT_EQ(names(), QStringList({"archive", "pending"}));
    EXPECT_EQ(read(path("archive")), QByteArray("archive"));
    EXPECT_EQ(read(path("pending")), QByteArray("another"));
    // Asserted, because the next check reads the first line.
    ASSERT_EQ(log.critical_lines().size(), 1u);
    EXPECT_EQ(log.critical_lines()[0], "Hand-history file " + path("pending").toStdString() +
                                           " not renamed as " + path("archive").toStdString() +
                                           ": File exists");
}

TEST_F(HistoryStore, RemovesAFileAndCountsAMissingOneGone) {
    write(path("pending"), "archive");
    test_support::captured_log log;
    EXPECT_TRUE(games::kit::remove_history_file(path("pending")));
    // The file is already gone, which is the state the caller asked for: success again, and
    // nothing in the log.
    EXPECT_TRUE(games::kit::remove_history_file(path("pending")));
    EXPECT_TRUE(names().isEmpty());
    EXPECT_TRUE(log.critical_lines().empty());
}

TEST_F(HistoryStore, ReplacesTheFileWithItsPartsInOrder) {
    // 32 bytes against 21 new ones: written over in place without truncation, the old tail would
    // still be there. The empty part among the new ones must add nothing and end nothing.
    write(path("history.xml"), "old content, longer than the new");
    EXPECT_TRUE(games::kit::replace_history_file(path("history.xml"),
                                                 {"<ROOT>", QByteArray(), "<TABLE/>", "</ROOT>"}));
    EXPECT_EQ(read(path("history.xml")), QByteArray("<ROOT><TABLE/></ROOT>"));
    EXPECT_EQ(names(), QStringList({"history.xml"}));
}

// A disk that fills up at any point of the new content, also in a part small enough to
// wait in a write buffer until the end: the old file stays byte for byte, nothing is left
// beside it, and the failure is logged.
TEST_F(HistoryStore, AFullDiskKeepsTheOldFile) {
    // The parts end at bytes 5000, 25000, 28000 and 28008, the last one being 8 bytes long. Each
    // limit below falls inside the part its name tells: 15000 in the second, 26000 in the third,
    // 28004 in the fourth.
    std::vector<QByteArray> const parts = {QByteArray(5000, 'a'), QByteArray(20000, 'b'),
                                           QByteArray(3000, 'c'), "</ROOT>\n"};
    struct limit_case {
        char const* name;
        rlim_t limit;
    };
    limit_case const cases[] = {
        {"in the first part", 100},
        {"in a middle part", 15000},
        {"in the part before last", 26000},
        {"in the last small part", 28004},
        {"one byte short", 28007},
    };
    QByteArray const old_content = "<ROOT>old content</ROOT>\n";
    for (limit_case const& c : cases) {
        SCOPED_TRACE(c.name);
        write(path("history.xml"), old_content);
        test_support::captured_log log;
        // Starts as true, so only a false returned by the call passes the check.
        bool replaced = true;
        {
            // The limit object lives just for the replacement; the checks and the next round's
            // write come after its scope.
            test_support::file_size_limit const full_disk(c.limit);
            replaced = games::kit::replace_history_file(path("history.xml"), parts);
        }
        EXPECT_FALSE(replaced);
        EXPECT_TRUE(read(path("history.xml")) == old_content);
        EXPECT_EQ(names(), QStringList({"history.xml"}));
        std::vector<std::string> const logged = log.critical_lines();
        EXPECT_EQ(logged.size(), 1u);
        for (std::string const& line : logged) {
            // Only the file's name is looked for, so the wording of the line and its reason stay
            // open here.
            EXPECT_NE(line.find("history.xml"), std::string::npos) << line;
        }
    }
    // Exactly the size of all parts: success here shows that the case of 28007 failed for its one
    // missing byte and not for another cause.
    test_support::file_size_limit const room_enough(28008);
    EXPECT_TRUE(games::kit::replace_history_file(path("history.xml"), parts));
    EXPECT_EQ(read(path("history.xml")).size(), 28008);
}

TEST_F(HistoryStore, AFailedReplacementKeepsTheOldFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    write(path("history.xml"), "old content");
    QFile::Permissions const writable = QFile::permissions(m_folder.path());
    // Only the folder loses its write permission; the file keeps its own. A save that wrote
    // straight into the old file would succeed and be caught here.
    ASSERT_TRUE(
        QFile::setPermissions(m_folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The result is kept and checked later, so that the permissions are back before anything is
    // examined.
    bool const replaced = games::kit::replace_history_file(path("history.xml"), {"new"});
    QFile::setPermissions(m_folder.path(), writable);
    EXPECT_FALSE(replaced);
    EXPECT_EQ(read(path("history.xml")), QByteArray("old content"));
    EXPECT_EQ(names(), QStringList({"history.xml"}));
}

TEST(HistoryPath, DecimalNames) {
    struct name_case {
        char const* text;
        // Whether a leading minus is allowed: "-17" is a name only with it, and "-" alone is none
        // even then, for want of a digit.
        bool is_signed;
        bool is_name;
    };
    name_case const cases[] = {
        {"17", false, true},
        {"0", false, true},
        {"-17", true, true},
        {"-17", false, false},
        {"-", true, false},
        {"", false, false},
        {"12345678901234567890", false, true},
        {"123456789012345678901", false, false},
        {"1.5", false, false},
        {"..", false, false},
        {"1/2", false, false},
        {" 17", false, false},
        {"\xd9\xa1", false, false},  // Arabic-Indic one: a digit, not an ASCII one
    };
    // The length has a limit too: 20 digits pass and 21 do not. Texts such as ".." and "1/2" must
    // fail because, as a piece of a path, they would lead to another folder.
    for (name_case const& c : cases) {
        SCOPED_TRACE(c.text);
        // Decoded from UTF-8, the last case becomes a single character that QChar::isDigit
        // accepts, so the check has to compare with '0' to '9'.
        EXPECT_EQ(games::kit::is_decimal_name(QString::fromUtf8(c.text), c.is_signed), c.is_name);
    }
}

TEST(HistoryPath, JoinsThePiecesBelowTheDataFolder) {
    EXPECT_EQ(games::kit::history_path("/data", {"hand_history", "hand_history_17.xml"}),
              QString("/data/hand_history/hand_history_17.xml"));
    // A slash at the end of the data folder is not doubled.
    EXPECT_EQ(games::kit::history_path("/data/", {"hand_history"}), QString("/data/hand_history"));
    // With no data folder the whole path is empty, not a relative "hand_history" that would depend
    // on the working directory.
    EXPECT_TRUE(games::kit::history_path("", {"hand_history"}).isEmpty());
}

