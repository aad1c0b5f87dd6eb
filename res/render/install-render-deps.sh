#!/usr/bin/env bash
# Installs what re-rendering the artwork needs; the build itself uses the committed images and needs none of it.
set -euo pipefail

packages=(python3 python3-cairo python3-pil python3-numpy fonts-noto-cjk)

exec "$(dirname "$0")/../../scripts/apt-install-missing.sh" "${packages[@]}"
