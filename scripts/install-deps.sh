#!/usr/bin/env bash
# Installs the Debian packages that are missing; fast when all are there.
#   install-deps.sh run    what building and running the launcher, the demo site and the scripted tour need
#   install-deps.sh        that and what the tests, the hygiene gate and the package need
set -euo pipefail

run_packages=(
    build-essential cmake ninja-build pkg-config ccache
    libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxext-dev libxtst-dev libcairo2-dev
    # The scripted tour is built on the tests' desktop harness.
    googletest libgtest-dev libgmock-dev
    libcpp-httplib-dev libssl-dev openssl libsqlite3-dev
    # The render-node check asks the DRM driver its name; only the kernel interface header is used.
    libdrm-dev
    # The tour's virtual desktop, where there is no display: Xvfb, a window manager, a compositor and a tray.
    xvfb xauth openbox xcompmgr trayer x11-utils dbus-daemon
    bubblewrap xdg-dbus-proxy
    # The web engine's media formats at run time: MP3, AAC, Ogg Vorbis, Opus, WAV, H.264, VP8/VP9.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    # The demo's sounds and videos are encoded at build time.
    gstreamer1.0-tools gstreamer1.0-plugins-ugly
    # The demo site's engine page runs on three.js; the build embeds the packaged file, nothing is downloaded.
    libjs-three
    fonts-noto-cjk fonts-liberation2 fonts-dejavu-core
    python3
)

test_packages=(
    # The other tray: xfce4-panel's status tray offers StatusNotifierItems on a session bus of the test's own.
    xfce4-panel xfconf
    # The tray icon's menu read as hosts read it.
    libdbusmenu-glib-dev
    # The Wayland desktop of the tests: a headless compositor with XWayland, and a session bus of their own.
    weston xwayland
    # The players' desktops: GNOME (mutter, its portal, the tray extension) and KDE Plasma (KWin on X11 and
    # Wayland, the shortcut service, the status-notifier watcher, the panel and its portal).
    gnome-shell xdg-desktop-portal-gnome gnome-shell-extension-appindicator pipewire
    kwin-x11 kwin-wayland kded5 libkf5globalaccel-bin plasma-workspace plasma-desktop xdg-desktop-portal-kde
    # Two monitors: Xvfb has one RandR output, so that desktop runs on Xorg's dummy driver, laid out by xrandr.
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
    # The tests play sound to a server of their own.
    pulseaudio pulseaudio-utils
    # The hygiene gate, and the artwork's render script.
    clang-format clang-tidy python3-cairo
    # The Debian package and its checks.
    dpkg-dev fakeroot lintian appstream
)

packages=("${run_packages[@]}")
if [ "${1:-all}" != run ]; then
    packages+=("${test_packages[@]}")
fi
exec "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
