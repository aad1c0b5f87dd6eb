#!/usr/bin/env bash
# Starts the demo operator site and the launcher on it; without a display, a scripted tour on a virtual one.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

"$build/demo/yunzhan-demo" --port 8443 >"$build/demo-site.log" 2>&1 &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$build/demo-site.log" 2>/dev/null && break
    sleep 0.1
done

if [ -n "${DISPLAY:-}" ]; then
    set +e
    "$build/yunzhan"
    status=$?
    echo "yunzhan ended with status $status"
    exit 0
fi

exec "$build/tests/desktop/tour" "$build/tour"
