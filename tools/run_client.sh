#!/usr/bin/env bash
# Installs what is missing, builds the client and runs it with the given arguments.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/tools/build.sh" debug >&2
exec "$root/build/debug/bin/table_client" "$@"
