#!/bin/sh
# Fails when a shared library exports anything but plain C entry points
# (a C++ mangled name "_Z..." in its dynamic symbol table). Libraries that
# were not built are skipped.
status=0
for lib in "$@"; do
    if [ ! -f "$lib" ]; then
        echo "skip: $lib not built"
        continue
    fi
    exported=$(nm -D --defined-only "$lib" | awk '{print $3}')
    if [ -z "$exported" ]; then
        echo "FAIL: $lib exports nothing"
        status=1
        continue
    fi
    mangled=$(echo "$exported" | grep '^_Z' || true)
    if [ -n "$mangled" ]; then
        echo "FAIL: $lib exports C++ symbols:"
        echo "$mangled" | head -20
        status=1
    else
        echo "ok: $lib exports $(echo "$exported" | wc -l) C symbols"
    fi
done
exit $status
