#!/usr/bin/env bash
# Installs the Debian packages the client builds against. Safe to run again:
# it does nothing when every package is already present.
set -euo pipefail

packages=(
    qtbase5-dev libspdlog-dev libfmt-dev libsodium-dev pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev libicu-dev
    ninja-build ccache cmake g++ clang libclang-rt-14-dev lld
)

installed="$(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null \
    | awk '/ install ok installed$/ { print $1 }' || true)"
missing=()
for package in "${packages[@]}"; do
    grep -qx "$package" <<<"$installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
