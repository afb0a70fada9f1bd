/*
 * Checks how the folder for the program's data is picked: the one named in TABLE_CLIENT_DATA_DIR,
 * else the application's own folder if it can be written, else one below XDG_DATA_HOME, made when
 * needed. The fixture points these inputs into a temporary folder, and the tests change one of
 * them before asking. The environment and the application names belong to the whole process, so
 * TearDown resets both variables after each test.
 */
#include <globals/config.h>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <test_support/captured_log.h>

namespace {

// The user's data folder lies in a temporary XDG_DATA_HOME; no setting is made.
class DataFolder : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_folder.isValid());
        m_saved_data_home = qgetenv("XDG_DATA_HOME");
        // The folder is named but not made, so a test can tell by its existence whether the
        // fallback was used.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_folder.filePath("data_home")));
        qunsetenv("TABLE_CLIENT_DATA_DIR");
        // Qt appends the organization and application names to the data home, which gives the
        // "Quarrystone/Vantorin" the tests expect.
        QCoreApplication::setOrganizationName("Quarrystone");
        QCoreApplication::setApplicationName("Vantorin");
        QDir().mkpath(application());
    }
    void TearDown() override {
        ::chmod(QFile::encodeName(application()).constData(), 0755);
        qputenv("XDG_DATA_HOME", m_saved_data_home);
        qunsetenv("TABLE_CLIENT_DATA_DIR");
    }

    QString application() const { return m_folder.filePath("application"); }

    QTemporaryDir m_folder;
    QByteArray m_saved_data_home;
};

}  // namespace

TEST_F(DataFolder, TheSettingComesFirst) {
    qputenv("TABLE_CLIENT_DATA_DIR", QFile::encodeName(m_folder.filePath("chosen")));
    EXPECT_EQ(globals::detail::data_folder(application()), m_folder.filePath("chosen"));
    EXPECT_EQ(globals::data_folder(), m_folder.filePath("chosen"));
}

TEST_F(DataFolder, AWritableApplicationFolderIsUsed) {
    EXPECT_EQ(globals::detail::data_folder(application()), application());
    // Choosing the application folder must not leave an empty user folder behind.
    EXPECT_FALSE(QFileInfo::exists(m_folder.filePath("data_home")));
}

// Permissions do not bind root, for whom every folder is writable.
TEST_F(DataFolder, AReadOnlyApplicationFolderGivesTheUsersDataFolderMadeOnTheWay) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    // Mode 0555 keeps reading and searching but takes writing away, from the owner as well.
    ASSERT_EQ(::chmod(QFile::encodeName(application()).constData(), 0555), 0);
    QString const expected = m_folder.filePath("data_home/Quarrystone/Vantorin");
    EXPECT_EQ(globals::detail::data_folder(application()), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

TEST_F(DataFolder, AMissingApplicationFolderGivesTheUsersDataFolder) {
    QString const expected = m_folder.filePath("data_home/Quarrystone/Vantorin");
    EXPECT_EQ(globals::detail::data_folder(m_folder.filePath("missing")), expected);
    EXPECT_TRUE(QFileInfo(expected).isDir());
}

// The folder comes from the environment: the line that says it cannot be made shows it
// escaped.
TEST_F(DataFolder, AFolderThatCannotBeMadeIsLoggedEscaped) {
    // A regular file stands where the data home should be a folder, so no folder can be made below
    // it. Its name holds a real escape byte and a real line end.
    QString const blocking = m_folder.filePath("file\x1b[2J\nforged");
    QFile file(blocking);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocking));
    test_support::captured_log log;
    globals::detail::data_folder(m_folder.filePath("missing"));
    // In the raw string \x1b and \n are plain backslash sequences, as the log must show them; only
    // the last "\n" is a real line end.
    EXPECT_EQ(log.text(), "error Cannot create the data folder '" +
                              QFile::encodeName(m_folder.path()).toStdString() +
                              R"(/file\x1b[2J\nforged/Quarrystone/Vantorin')" + "\n");
}
