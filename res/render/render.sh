#!/usr/bin/env bash
# Renders every image of the resource script at its size into res/png, res/bmp and res/icon, and at twice its
# size beside it (<number>@2x), and writes res/contact-sheet.png. The rendered files are committed; only changing
# the artwork needs this script.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
"$here/install-render-deps.sh"
# Debian's interpreter, which has the cairo and imaging modules the packages above install.
/usr/bin/python3 "$here/draw.py" "$(dirname "$here")"
echo "Rendered into $(dirname "$here"); contact sheet: $(dirname "$here")/contact-sheet.png"
