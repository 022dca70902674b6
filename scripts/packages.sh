# Installs the Debian packages named as arguments that are not installed yet.
ensure_packages() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing ${missing[*]}" >&2
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# The window's design font is matched by Liberation Sans, so its captions fit.
BUILD_PACKAGES=(cmake ninja-build g++ qt6-base-dev fonts-liberation2)
TEST_PACKAGES=(libgtest-dev util-linux xvfb xdotool python3-xlib desktop-file-utils appstream
    bindfs acl e2fsprogs
    dpkg-dev bash-completion)
# The thorough run: clang and its runtime by the distribution's default names (so they match
# whatever clang version it ships), and the style checkers.
THOROUGH_PACKAGES=(clang libclang-rt-dev clang-format clang-tidy)
# The Windows build: MinGW-w64 in its posix thread model (std::thread), GoogleTest's sources to
# build with it, Wine to run what it makes (its windows on Xvfb), the tools that draw the
# program's icon, and NSIS for CPack to make the installer; the window's end-to-end test runs
# it under a window manager (openbox), driven by xdotool.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix googletest wine64 librsvg2-bin icoutils xvfb nsis
    openbox xdotool python3-xlib)
