/*
 * Gives each test a temporary folder of its own, removed with the fixture, and helpers to write,
 * read and list its files.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace games::kit::testing {

// A test on the files of a temporary folder.
class HistoryFolder : public ::testing::Test {
protected:
    QString path(QString const& name) const { return m_folder.filePath(name); }

    // A failed assertion ends this helper, not the test that called it.
    static void write(QString const& file_path, QByteArray const& bytes) {
        QFile file(file_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray read(QString const& file_path) {
        QFile file(file_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The names in the folder, sorted.
    QStringList names() const {
        // Without QDir::Hidden, names that start with a dot, such as ".save-lock", are left out.
        return QDir(m_folder.path()).entryList(QDir::Files | QDir::System, QDir::Name);
    }

    QTemporaryDir m_folder;
};

}  // namespace games::kit::testing
