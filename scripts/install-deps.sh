#!/usr/bin/env bash
# Installs the Debian packages the build, the demo site and the tests need; fast when all are there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libgtk-3-dev libwebkit2gtk-4.1-dev libx11-dev libxext-dev libxtst-dev libcairo2-dev
    googletest libgtest-dev libgmock-dev
    libcpp-httplib-dev libssl-dev openssl libsqlite3-dev
    # The render-node check asks the DRM driver its name; only the kernel interface header is used.
    libdrm-dev
    xvfb xauth openbox xcompmgr trayer x11-utils
    # The other tray: xfce4-panel's status tray offers StatusNotifierItems on a session bus of the test's own.
    xfce4-panel xfconf dbus-daemon
    # The Wayland desktop of the tests: a headless compositor with XWayland, and a session bus of their own.
    weston xwayland
    # Two monitors: Xvfb has one RandR output, so that desktop runs on Xorg's dummy driver, laid out by xrandr.
    xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils
    bubblewrap xdg-dbus-proxy
    # The web engine's media formats at run time: MP3, AAC, Ogg Vorbis, Opus, WAV, H.264, VP8/VP9.
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
    # The demo's sounds and videos are encoded at build time; the tests play them to a server of their own.
    gstreamer1.0-tools gstreamer1.0-plugins-ugly pulseaudio pulseaudio-utils
    # The demo site's engine page runs on three.js; the build embeds the packaged file, nothing is downloaded.
    libjs-three
    fonts-noto-cjk fonts-liberation2 fonts-dejavu-core
    clang-format clang-tidy python3 python3-cairo
    dpkg-dev fakeroot lintian appstream gstreamer1.0-plugins-base gstreamer1.0-plugins-good
)

exec "$(dirname "$0")/apt-install-missing.sh" "${packages[@]}"
