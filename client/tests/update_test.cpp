#include "update.h"

#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utilities/runner.h>

#include "test_support.h"

using client_test::read_text;
using client_test::write_text;

namespace {

// An installed client in "app" whose working folder "app/work" holds an unpacked
// update in "extracted_updates".
class Update : public testing::Test {
protected:
    void SetUp() override {
        m_app = QDir(m_folder.path()).canonicalPath() + "/app";
        m_work = m_app + "/work";
        m_update = m_work + "/extracted_updates";
        put("app/table_client", "old program");
        put("app/keep.txt", "kept");
        put("app/data/old.txt", "old data");
        put("app/work/extracted_updates/table_client", "new program");
        put("app/work/extracted_updates/data/new.txt", "new data");
        put("app/work/extracted_updates/data/deeper/n.txt", "deep");
        QDir().mkpath(m_update + "/empty/inner");
    }
    void put(QString const& path, QByteArray const& text) { write_text(m_folder.file(path), text); }
    bool exists(QString const& path) const { return QFileInfo::exists(m_folder.file(path)); }
    QString text(QString const& path) const { return read_text(m_folder.file(path)); }

    client_test::test_folder m_folder;
    QString m_app;
    QString m_work;
    QString m_update;
    client_test::log_capture m_log{"%l %v", true};
};

}  // namespace

TEST_F(Update, MovesTheTreeOverTheParentReplacingOldFiles) {
    EXPECT_EQ(client::install_update(m_work), m_app);

    EXPECT_EQ(text("app/table_client"), "new program");
    EXPECT_EQ(text("app/data/new.txt"), "new data");
    EXPECT_EQ(text("app/data/deeper/n.txt"), "deep");
    EXPECT_EQ(text("app/data/old.txt"), "old data");
    EXPECT_EQ(text("app/keep.txt"), "kept");
    // The source folders stay, emptied; a folder without files creates nothing.
    EXPECT_TRUE(QDir(m_update + "/data/deeper").isEmpty());
    EXPECT_FALSE(exists("app/work/extracted_updates/table_client"));
    EXPECT_TRUE(QFileInfo::exists(m_update + "/empty/inner"));
    EXPECT_FALSE(exists("app/empty"));
    EXPECT_EQ(m_log.text(), "");
}

TEST_F(Update, RemovesTheQmlCacheOutsideBakFolders) {
    struct cache_case {
        char const* path;
        bool stays;
    };
    cache_case const cases[] = {
        {"app/main.qmlc", false},        {"app/work/w.qmlc", false},
        {"app/qml/deep/x.qmlc", false},  {"app/Upper.QMLC", true},
        {"app/x.qmlc.txt", true},        {"app/bak/y.qmlc", true},
        {"app/bak/deeper/z.qmlc", true}, {"app/qml/bak/nested.qmlc", true},
        {"app/Bak/other.qmlc", false},
    };
    for (auto const& c : cases) {
        put(c.path, "cache");
    }
    client::install_update(m_work);
    for (auto const& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(exists(c.path), c.stays);
    }
}

// Through a linked working folder "..", taken as text, would be the link's parent.
TEST_F(Update, WorksFromTheCanonicalWorkingFolder) {
    ASSERT_TRUE(QFile::link(m_work, m_folder.file("linked_work")));
    EXPECT_EQ(client::install_update(m_folder.file("linked_work")), m_app);
    EXPECT_EQ(text("app/table_client"), "new program");
    EXPECT_FALSE(exists("table_client"));
}

TEST_F(Update, FollowsAndMovesNoSymbolicLink) {
    put("outside/secret.txt", "outside");
    put("outside/cache.qmlc", "outside cache");
    ASSERT_TRUE(QFile::link(m_folder.file("outside"), m_update + "/linked_folder"));
    ASSERT_TRUE(QFile::link(m_folder.file("outside/secret.txt"), m_update + "/linked_file"));
    ASSERT_TRUE(QFile::link(m_folder.file("outside"), m_app + "/linked_cache"));

    client::install_update(m_work);

    EXPECT_EQ(text("outside/secret.txt"), "outside");
    EXPECT_TRUE(exists("outside/cache.qmlc"));
    EXPECT_FALSE(QFileInfo(m_app + "/linked_folder").exists());
    EXPECT_FALSE(QFileInfo(m_app + "/linked_file").isSymLink());
    EXPECT_FALSE(QFileInfo::exists(m_app + "/linked_file"));
    EXPECT_TRUE(QFileInfo(m_update + "/linked_file").isSymLink());
}

TEST_F(Update, AMissingUpdateStillRemovesTheCache) {
    QDir(m_update).removeRecursively();
    put("app/main.qmlc", "cache");
    EXPECT_EQ(client::install_update(m_work), m_app);
    EXPECT_EQ(text("app/table_client"), "old program");
    EXPECT_FALSE(exists("app/main.qmlc"));
}

TEST_F(Update, AFolderThatCannotBeMadeLogsEachFileAndTheRestStillMoves) {
    QDir(m_app + "/data").removeRecursively();
    put("app/data", "a file where the folder belongs");
    put("app/work/extracted_updates/data/second.txt", "second");

    client::install_update(m_work);

    EXPECT_EQ(text("app/table_client"), "new program");
    EXPECT_EQ(text("app/work/extracted_updates/data/new.txt"), "new data");
    EXPECT_EQ(text("app/work/extracted_updates/data/second.txt"), "second");
    std::string const log = m_log.text();
    for (char const* name : {"new.txt", "second.txt"}) {
        SCOPED_TRACE(name);
        std::string const source = (m_update + "/data/" + name).toStdString();
        std::string const target = (m_app + "/data/" + name).toStdString();
        EXPECT_NE(log.find("critical Cannot move file '" + source + "' to '" + target + "'\n"),
                  std::string::npos)
            << log;
    }
    std::string const creation =
        "critical Cannot create directory '" + m_app.toStdString() + "/data'\n";
    std::size_t const first = log.find(creation);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(creation, first + 1), std::string::npos) << "tried again for the next file";
}

// Update mode as a whole, in a child: installs, releases the key, restarts the
// client from the parent folder with no arguments and ends with code 0.
TEST_F(Update, UpdateModeRestartsFromTheParentAndEndsWithZero) {
    client_test::child_end const end =
        client_test::run_in_child(m_work, m_folder.client_environment("update"), [this] {
            client_test::record_starts_in(m_folder.file("detached.log"));
            frontend::utilities::runner runner;
            runner.run("update test key");
            client::apply_update(runner, std::chrono::milliseconds(0));
        });
    EXPECT_EQ(end.code, 0);
    EXPECT_EQ(text("app/table_client"), "new program");
    EXPECT_EQ(text("detached.log"), m_app + "\t\n");
}
