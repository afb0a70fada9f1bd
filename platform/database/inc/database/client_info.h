#pragma once

namespace vantorin::database {

// What the framework knows of the client on a connection; the system only passes
// it on to the table slave's base.
struct client_info {};

}  // namespace vantorin::database
