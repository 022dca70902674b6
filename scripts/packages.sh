# shellcheck shell=bash
# The package lists below are read by the scripts that source this file.
# shellcheck disable=SC2034
# Installs the Debian packages named as arguments that are not installed yet.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return
    fi
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    # sudo resets the environment, so the setting that keeps apt from asking goes through env.
    local apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
    echo "Installing ${#missing[@]} packages (${missing[*]}); this may take a few minutes" >&2
    "${apt[@]}" update -qq
    if [ -t 1 ]; then
        # apt's own progress, on a terminal.
        "${apt[@]}" install -y --no-install-recommends "${missing[@]}"
    else
        "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    fi
}

# The window's design font is matched by Liberation Sans, so its captions fit; Qt's Wayland
# plugin lets the window run natively in a Wayland session.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev fonts-liberation2 qt6-wayland)
# weston is the real compositor the window is tested under, nested in Xvfb.
TEST_PACKAGES=(libgtest-dev util-linux xvfb xdotool python3-xlib desktop-file-utils appstream
    bindfs acl e2fsprogs
    dpkg-dev bash-completion weston)
# The thorough run: clang and its runtime by the distribution's default names (so they match
# whatever clang version it ships), and the style checkers of the C++ and of the shell scripts.
THOROUGH_PACKAGES=(clang libclang-rt-dev clang-format clang-tidy shellcheck)
# The other processors the core and the command line are built for, arm64 (NEON) and s390x
# (big-endian): Debian's cross compilers, GoogleTest's sources to build with them, and qemu-user
# to run what they make.
CROSS_PACKAGES=(g++-aarch64-linux-gnu g++-s390x-linux-gnu qemu-user googletest)
# The Windows build: MinGW-w64 in its posix thread model (std::thread), GoogleTest's sources to
# build with it, Wine to run what it makes (its windows on Xvfb), the tools that draw the
# program's icon, and NSIS for CPack to make the installer; the window's end-to-end test runs
# it under a window manager (openbox), driven by xdotool.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix googletest wine64 librsvg2-bin icoutils xvfb nsis
    openbox xdotool python3-xlib)
