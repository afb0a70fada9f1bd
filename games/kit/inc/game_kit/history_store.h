#pragma once

#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

// The games' hand-history files on disk: a file below the data folder, read within a size
// cap, replaced whole, and set aside when its content fails its checks. What a file holds
// (plain or encrypted XML, its tree) stays with each game. Runs on the caller's thread.
// Clients of several partners or packages may share the data folder, so that a save holds
// its folder's save lock from its first read to its last change. A file's or folder's name
// changes (a replacement, a rename, a removal, a folder made) count as done only once the
// folder that holds the name is synced too, so that a power cut cannot undo them. Every
// failure to read, write, sync, rename or remove a file, to make or sync a folder, or to
// take a save lock, is logged at critical, its path escaped.
namespace games::kit {

// What differs between the games' stores.
struct history_file_rules {
    // A file past this size is never read: the next save sets it aside.
    qint64 max_file_size;
};

enum class history_reading { missing, read, unread, damaged };

// Reads a file's bytes without changing it. Missing: no such file. Unread: it could not be
// opened or read (an access right, a full descriptor table, a disk error), logged at
// critical: nothing is known of its content, so it is neither damaged nor to be replaced.
// Damaged: not a plain file, or past the cap (or grown past it while read). The bytes are
// empty unless the file was read.
history_reading read_history_file(QString const& path, history_file_rules const& rules,
                                  QByteArray& bytes);

// The UTC time as the names beside a file carry it: "20260301T101500.123Z".
QString name_stamp(QDateTime const& time);

// A name beside the file that no file bears yet: "<name>.<word>-<stamp>", with "-<n>"
// after it where that is taken, n the first free number from 2 up, so that one is always
// found.
QString free_name_beside(QString const& path, QString const& word,
                         QString const& stamp = name_stamp(QDateTime::currentDateTimeUtc()));

// Renames a damaged file beside itself as "<name>.damaged-<UTC time>", never over another
// file, so that nothing of it is lost; false when it stays where it is (or is missing), or
// when its folder is not synced after.
bool set_history_file_aside(QString const& path);

// How far a replacement got: the old content stays; the new content took the file's name
// but the folder's sync failed, so that a power cut may still bring the old one back; or
// the new content is there for good.
enum class history_replacement { old_kept, new_unsynced, new_synced };

// Replaces the file's content whole with the parts, in order: the old content stays
// unless every byte of the new one was written and synced to the disk, and a failure (a
// full disk, a failed sync) is logged at critical. True only where the folder is synced
// too.
bool replace_history_file(QString const& path, std::vector<QByteArray> const& parts);

// As replace_history_file, telling how far it got: for a caller whose next step turns on
// whether the old content is gone.
history_replacement try_replace_history_file(QString const& path,
                                             std::vector<QByteArray> const& parts);

// Gives the file the new name in the same folder in one step, never over another file and
// never by a copy, so that a crash leaves it under one of its two names, whole. False
// where the name stays, or where it changed but the folder's sync failed.
bool rename_history_file(QString const& from, QString const& to);

// Removes the file; true when it is gone, the folder synced where the removal was this
// call's.
bool remove_history_file(QString const& path);

// Makes the folder and every missing folder above it, syncing the folder that holds each
// one made, so that a power cut cannot lose a folder with the files a save put in it. True
// where the folder is there; false, logged, where one could not be made or synced.
bool make_history_folder(QString const& folder);

// The lock each save of a folder's files holds, from its first read to its last change, so
// that two clients sharing the data folder never replace each other's hands: an exclusive
// flock on the file ".save-lock" in the folder (hidden, so that no listing of the folder
// takes it for a hand history), made open to the user alone where missing and never
// followed as a link. Taking it waits while another save holds it; it is let go when this
// goes. Where the file cannot be opened or locked it is not held, and that is logged.
class history_save_lock {
public:
    explicit history_save_lock(QString const& folder);
    ~history_save_lock();
    history_save_lock(history_save_lock const&) = delete;
    history_save_lock& operator=(history_save_lock const&) = delete;

    bool is_held() const { return m_descriptor >= 0; }

private:
    int m_descriptor = -1;
};

// Whether the text may name a folder or a file of the store: decimal digits, with a
// leading '-' where signed, at most 20 characters.
bool is_decimal_name(QString const& text, bool is_signed);

// The pieces, each one folder or file name, joined below the data folder; empty when
// there is no data folder.
QString history_path(QString const& data_folder, QStringList const& pieces);

}  // namespace games::kit
