#!/usr/bin/env bash
# Installs the peers `make bench` measures against (surf, chromium); fast when they are there.
set -euo pipefail

packages=(surf chromium)

exec "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
