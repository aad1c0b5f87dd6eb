#!/usr/bin/env bash
# Installs the Debian packages the build, the demo site and the tests need; fast when all are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxext-dev libxtst-dev libcairo2-dev
    googletest libgtest-dev libgmock-dev
    libcpp-httplib-dev libssl-dev openssl
    xvfb xauth openbox xcompmgr trayer x11-utils
    fonts-noto-cjk fonts-liberation2 fonts-dejavu-core
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
