#!/usr/bin/env bash
# The hygiene gate: every C++ file formatted by .clang-format, every translation unit clean under .clang-tidy.
# Needs no network and no build, only a configured build folder for the compile commands.
# Usage: scripts/lint.sh [build-folder]   (LINT_JOBS sets the parallel jobs, 2 by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${LINT_JOBS:-2}

sources() {
    git ls-files --cached --others --exclude-standard -z -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
        'demo/*.cpp' 'demo/*.h' 'bench/*.cpp' 'bench/*.h'
}

status=0
echo "lint: clang-format"
if ! sources | xargs -0 -r -n 16 -P "$jobs" clang-format --dry-run -Werror; then
    echo "lint: files differ from .clang-format (clang-format -i FILE fixes them)" >&2
    status=1
fi

echo "lint: clang-tidy"
# Configuring refreshes the compile commands; a folder configured before keeps its own settings.
if [[ -f $build/CMakeCache.txt ]]; then
    cmake -S . -B "$build" >/dev/null
else
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DYUNZHAN_TRUSTED_CERT="$PWD/$build/demo/cert.pem" >/dev/null
fi
if ! python3 scripts/tidy_cached.py --build "$build" --jobs "$jobs"; then
    status=1
fi
exit $status
