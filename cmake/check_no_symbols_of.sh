#!/bin/sh
# check_no_symbols_of.sh <shared library> <archive>...
# Fails when any archive needs a symbol that the shared library defines:
# the archives must work without that library (the model and the drafts
# without QtWidgets).
set -eu
lib=$1
shift
defined=$(mktemp)
trap 'rm -f "$defined" "$defined.u"' EXIT
nm -D --defined-only "$lib" | awk '{sub(/@.*/, "", $NF); print $NF}' | sort -u >"$defined"
[ -s "$defined" ] || { echo "no symbols read from $lib"; exit 2; }
status=0
for archive in "$@"; do
    nm -u "$archive" 2>/dev/null | awk 'NF {print $NF}' | sort -u >"$defined.u"
    found=$(comm -12 "$defined" "$defined.u")
    if [ -n "$found" ]; then
        echo "$archive uses $(basename "$lib"):"
        echo "$found" | c++filt | head -20
        status=1
    fi
done
[ $status -eq 0 ] && echo "none of $* uses $(basename "$lib")"
exit $status
