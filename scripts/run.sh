#!/usr/bin/env bash
# Starts the demo operator site and the launcher on it; without a display, a scripted tour on a virtual one.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."

if [ -z "${DISPLAY:-}" ]; then
    # The tour brings its own virtual desktop and demo site.
    export YUNZHAN_BINARY="$PWD/$build/yunzhan" YUNZHAN_DEMO_BINARY="$PWD/$build/demo/yunzhan-demo"
    export YUNZHAN_DEMO_CERT="$PWD/$build/demo/cert.pem"
    exec "$build/tests/desktop/tour" "$build/tour"
fi

"$build/demo/yunzhan-demo" --port 8443 >"$build/demo-site.log" 2>&1 &
site=$!
trap 'kill $site 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    grep -q "listening on" "$build/demo-site.log" 2>/dev/null && break
    sleep 0.1
done

set +e
"$build/yunzhan"
status=$?
echo "yunzhan ended with status $status"
