#!/usr/bin/env bash
# Checks of the installed bundle, its desktop integration and the Debian
# package. CTest runs them under an X server:
#
#   desktop_checks.sh install-tree <build folder>
#   desktop_checks.sh url-handler  <build folder>
#   desktop_checks.sh deb-package  <build folder>
#
# Each installs the build into a temporary prefix and gives the editor a home
# of its own there; nothing outside that temporary folder is changed.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd -P)
work=$(mktemp -d)
work=$(cd "$work" && pwd -P)
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [ -f "$work/kivo.out" ] && sed 's/^/  kivo: /' "$work/kivo.out" >&2
    exit 1
}
case $work/ in "$build"/*) fail "the temporary folder $work lies inside the build folder" ;; esac

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

# The X server's cookie stays reachable when HOME moves.
export XAUTHORITY=${XAUTHORITY:-$HOME/.Xauthority}
# A home of the editor's own: data, settings, logs, the single-instance
# socket, and desktop entries seen by xdg-mime and xdg-open.
export HOME=$work/home
export XDG_DATA_HOME=$HOME/data XDG_CONFIG_HOME=$HOME/config XDG_CACHE_HOME=$HOME/cache
export XDG_RUNTIME_DIR=$work/run
export XDG_DATA_DIRS=$work/system/data XDG_CONFIG_DIRS=$work/system/config
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_DIRS" "$XDG_CONFIG_DIRS"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No desktop environment: xdg-utils take their generic, desktop-entry path.
unset XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
    KDE_SESSION_VERSION GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID BROWSER LD_LIBRARY_PATH
export PATH=$prefix/bin:/usr/local/bin:/usr/bin:/bin
export QT_QPA_PLATFORM=xcb

# wait_for <seconds> <command...>: true once the command succeeds.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.2
    done
}

# start_kivo [wrapper...]: starts the installed editor (through the wrapper)
# and sets kivo_pid.
start_kivo() {
    "$@" "$prefix/bin/kivo" >"$work/kivo.out" 2>&1 &
    kivo_pid=$!
    started+=("$kivo_pid")
}

# The editor's mapped top-level window, by its process id.
kivo_window() {
    local id
    for id in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
        if [ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null)" = "_NET_WM_PID(CARDINAL) = $kivo_pid" ] &&
            [[ $(xwininfo -id "$id" 2>/dev/null) == *"Map State: IsViewable"* ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
# The class part of a window's WM_CLASS.
window_class() { xprop -id "$1" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = "[^"]*", "\([^"]*\)"$/\1/p'; }
window_shown() { kivo_window >/dev/null; }

main_log() { find "$XDG_DATA_HOME" -name 'kivo-pc-mac-ui.log' -print -quit; }
log_has() { local log; log=$(main_log) && [ -n "$log" ] && grep -qF -- "$1" "$log"; }
count_in_log() { grep -cF -- "$1" "$(main_log)" || true; }

# stop_kivo: SIGTERM ends the editor cleanly with exit code 0.
stop_kivo() {
    kill -TERM "$kivo_pid"
    local rc=0
    wait "$kivo_pid" || rc=$?
    [ "$rc" -eq 0 ] || fail "the editor ended with $rc after SIGTERM"
}

desktop_key() { sed -n "s/^$1=//p" "$prefix/share/applications/kivo.desktop"; }

check_install_tree() {
    # Exactly the bundle: no test program, benchmark or build tool.
    local allowed='^(bin/(kivo|KIVOHandler|exitsentry)|lib/kivo/lib(qmaCore|PelluxSDKStudio)\.so|share/kivo/.+|share/applications/kivo\.desktop|share/metainfo/kivo\.metainfo\.xml|share/icons/hicolor/(scalable/apps/kivo\.svg|[0-9]+x[0-9]+/apps/kivo\.png)|share/doc/kivo/(copyright|changelog\.gz))$'
    local extra
    extra=$(cd "$prefix" && find . ! -type d | sed 's|^\./||' | grep -vE "$allowed" || true)
    [ -z "$extra" ] || fail "installed beyond the bundle: $extra"
    local f
    for f in bin/kivo lib/kivo/libqmaCore.so lib/kivo/libPelluxSDKStudio.so share/applications/kivo.desktop \
        share/metainfo/kivo.metainfo.xml share/icons/hicolor/scalable/apps/kivo.svg share/doc/kivo/copyright \
        share/doc/kivo/changelog.gz; do
        [ -f "$prefix/$f" ] || fail "$f is not installed"
    done
    for f in KIVOHandler exitsentry; do
        if [ -x "$build/bin/$f" ] && [ ! -x "$prefix/bin/$f" ]; then fail "bin/$f is built but not installed"; fi
    done

    # Programs find the libraries beside them, through RUNPATH only; every
    # library resolves, none from the build tree.
    local want dyn runpath resolved
    for f in "$prefix"/bin/* "$prefix"/lib/kivo/*; do
        case $f in */bin/*) want='$ORIGIN/../lib/kivo' ;; *) want='$ORIGIN' ;; esac
        dyn=$(readelf -d "$f")
        ! grep -q '(RPATH)' <<<"$dyn" || fail "$f carries an RPATH"
        runpath=$(sed -n 's/.*(RUNPATH).*\[\(.*\)\]$/\1/p' <<<"$dyn")
        [ "$runpath" = "$want" ] || fail "$f: RUNPATH '$runpath', want '$want'"
        resolved=$(ldd "$f")
        ! grep -q 'not found' <<<"$resolved" || fail "$f: $(grep 'not found' <<<"$resolved")"
        ! grep -qF "$build" <<<"$resolved" || fail "$f resolves a library from the build tree"
    done

    # Every theme size from 16 to 512, each PNG as large as its folder says.
    local size dims
    for size in 16 22 24 32 48 64 128 256 512; do
        f=$prefix/share/icons/hicolor/${size}x${size}/apps/kivo.png
        [ -f "$f" ] || fail "no ${size}x${size} icon"
        dims=$(od -An -tu1 -j16 -N8 "$f" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}')
        [ "$dims" = "${size}x${size}" ] || fail "$f is $dims"
    done

    desktop-file-validate "$prefix/share/applications/kivo.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/kivo.metainfo.xml" || fail "appstreamcli validate"

    # The installed editor starts with the build folder out of reach: an empty
    # read-only folder is mounted over it in a mount namespace of its own.
    local hide=()
    if unshare --user --map-root-user --mount true 2>/dev/null; then
        hide=(unshare --user --map-root-user --mount sh -c 'mount -t tmpfs -o ro none "$0" && exec "$@"' "$build")
    else
        echo "note: no user namespaces here; the build folder stays visible, the mappings are checked"
    fi
    start_kivo "${hide[@]}"
    wait_for 120 window_shown || fail "no window of the installed editor"
    local window class
    window=$(kivo_window)
    class=$(window_class "$window")
    [ "$class" = "$(desktop_key StartupWMClass)" ] ||
        fail "window class '$class' is not the desktop entry's StartupWMClass '$(desktop_key StartupWMClass)'"
    [[ $(xprop -id "$window" -len 16 _NET_WM_ICON) == "_NET_WM_ICON(CARDINAL) = "* ]] || fail "the window carries no icon"
    grep -qF "$prefix/bin/kivo" "/proc/$kivo_pid/maps" || fail "the process is not the installed editor"
    ! grep -F "$build" "/proc/$kivo_pid/maps" || fail "the installed editor maps files of the build tree"
    wait_for 30 log_has "starting" || fail "the editor did not log its start"
    stop_kivo
}

check_url_handler() {
    mkdir -p "$XDG_DATA_HOME/applications"
    cp "$prefix/share/applications/kivo.desktop" "$XDG_DATA_HOME/applications/"
    local handler
    handler=$(xdg-mime query default x-scheme-handler/kivo)
    [ "$handler" = kivo.desktop ] || fail "xdg-mime names '$handler' for kivo:// links"

    start_kivo
    wait_for 120 window_shown || fail "no window of the installed editor"
    # The running editor is handed the link by a second start through the
    # desktop entry, which leaves at once.
    xdg-open 'kivo://showCloudDraft?id=abc' || fail "xdg-open of a cloud-draft link"
    wait_for 30 log_has "show cloud draft abc" || fail "the running editor did not log the cloud draft id"

    local accepted
    accepted=$(count_in_log "launch message accepted")
    xdg-open 'kivo://deleteAllDrafts?id=abc' || fail "xdg-open of an unknown link"
    wait_for 30 log_has "launch message ignored" || fail "the unknown link was not logged as ignored"
    [ "$(count_in_log "launch message accepted")" = "$accepted" ] || fail "the unknown link was accepted"
    kill -0 "$kivo_pid" 2>/dev/null || fail "the editor ended"
    [ "$(pgrep -c -f "^$prefix/bin/kivo" || true)" = 1 ] || fail "a second editor stayed running"
    stop_kivo
}

check_deb_package() {
    cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.out" 2>&1 ||
        { cat "$work/cpack.out" >&2; fail "cpack"; }
    local deb
    deb=$(find "$work/package" -maxdepth 1 -name 'kivo_*.deb' -print -quit)
    [ -n "$deb" ] || fail "cpack wrote no kivo_*.deb"
    [ "$(dpkg-deb -f "$deb" Package)" = kivo ] || fail "package name"
    # Dependencies computed from the programs and libraries.
    local depends
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libqt5widgets5 libavcodec59 libc6; do
        grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
    done
    local contents
    contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
    for f in ./usr/bin/kivo ./usr/lib/kivo/libqmaCore.so ./usr/lib/kivo/libPelluxSDKStudio.so \
        ./usr/share/applications/kivo.desktop ./usr/share/metainfo/kivo.metainfo.xml \
        ./usr/share/icons/hicolor/48x48/apps/kivo.png ./usr/share/doc/kivo/copyright; do
        grep -qx -- "$f" <<<"$contents" || fail "the package lacks $f"
    done
    ! grep -q '^\./opt' <<<"$contents" || fail "the package installs into /opt"
    dpkg-deb -I "$deb" postinst >/dev/null || fail "the package has no postinst"
    lintian --fail-on error "$deb" || fail "lintian reports errors"
}

case $mode in
    install-tree) check_install_tree ;;
    url-handler) check_url_handler ;;
    deb-package) check_deb_package ;;
    *) fail "unknown check $mode" ;;
esac
echo "ok: $mode"
