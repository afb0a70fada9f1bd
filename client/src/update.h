#pragma once

#include <chrono>
#include <string>

#include <QString>

namespace frontend::utilities {
class runner;
}

namespace client {

// Update mode: after `pause`, installs the update below the working folder. When
// every file is in place it releases the single-instance key, starts the client
// from the parent folder (the copy installed there) and ends with code 0; when
// anything failed, or there was nothing to install, it ends with code 1 and starts
// nothing. A start that fails, or gives no answer within its bound, ends with code
// 1 as well. Every critical line of the run, each saying why, goes to standard
// error as well as to the log, which may be off; paths in it are escaped.
[[noreturn]] void apply_update(frontend::utilities::runner& runner,
                               std::chrono::milliseconds pause = std::chrono::seconds(1));

struct update_result {
    std::string install_folder;  // where the client starts again, as the file system's bytes
    bool is_complete = false;    // at least one file installed, none failed
};

// Moves "extracted_updates" of `working_folder` over its parent folder and removes
// the QML cache there. Both places come from the one canonical path of
// `working_folder`, taken as the file system's bytes, so that a name that is no
// UTF-8 is found. An update folder that cannot be opened, one without a file to
// install and one not installed completely are each told in a line of their own.
update_result install_update(std::string const& working_folder);

struct move_counts {
    int moved = 0;
    int failed = 0;
};

// Moves every file of the `source` tree to the same place below `target`,
// hidden ones included; each replaces what stands there in one rename, so a
// failed move leaves the old file. Folders are made on the way to a file. Nothing
// moves into or through a symbolic link on either side: a link in the source
// tree is not installed, and an install folder that is a link takes nothing. Nor
// does an install folder that is `source` or lies below it: the files meant for
// it stay where they are. Every failure is told with its reason, and the move goes
// on; a `source` that cannot be opened counts as one failure.
move_counts move_extracted_update(QString const& source, QString const& target);

// Removes the files ending in ".qmlc" from the tree of `folder` (the file
// system's bytes), leaving every folder named "bak" alone. Hidden entries and
// symbolic links are left alone too.
void remove_qml_cache(std::string const& folder);

}  // namespace client
