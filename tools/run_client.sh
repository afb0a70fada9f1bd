#!/usr/bin/env bash
# Installs what is missing, builds the client and the game directors it loads (in
# build/client) and runs it with the given arguments. Standard output is the
# client's alone: while the build works, standard error shows its progress, and its
# log only when it fails.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh" --quiet client
exec "$root/build/client/bin/table_client" "$@"
