#pragma once

#include <chrono>

#include <QString>

namespace frontend::utilities {
class runner;
}

namespace client {

// Update mode: after `pause`, installs the update below the working folder,
// releases the single-instance key, starts the client from the parent folder and
// ends with code 0.
[[noreturn]] void apply_update(frontend::utilities::runner& runner,
                               std::chrono::milliseconds pause = std::chrono::seconds(1));

// Moves "extracted_updates" of `working_folder` over its parent folder and removes
// the QML cache there. Both places come from the one canonical path of
// `working_folder`; the returned parent is where the client starts again.
QString install_update(QString const& working_folder);

// Moves every file of the `source` tree to the same place below `target`,
// replacing what is there and creating folders on the way to a file. Failures are
// logged and the move goes on. Symbolic links are neither followed nor moved.
void move_extracted_update(QString const& source, QString const& target);

// Removes the files ending in ".qmlc" from the tree of `folder`, leaving every
// folder named "bak" alone.
void remove_qml_cache(QString const& folder);

}  // namespace client
