#!/usr/bin/env bash
# check-exports.sh <shared library> <allowed symbol>...
# Passes when the library's defined dynamic symbols are exactly the allowed
# names: no other symbol (in particular no mangled C++ "_Z" name) is
# exported and every allowed name is. Version-node entries of a version
# script (absolute symbols) are not exports and are skipped.
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 <shared library> <allowed symbol>..." >&2
  exit 2
fi
lib=$1
shift
if [ ! -f "$lib" ]; then
  echo "check-exports: no such library: $lib" >&2
  exit 2
fi

declare -A allowed=()
for name in "$@"; do allowed[$name]=1; done

# POSIX format: "<name> <type> [<value> <size>]"; names may carry @VERSION.
if ! listing=$(nm -D --defined-only --format=posix "$lib"); then
  echo "check-exports: nm failed on $lib" >&2
  exit 2
fi

status=0
declare -A seen=()
while read -r name type _; do
  [ -n "$name" ] || continue
  [ "$type" = "A" ] && continue
  name=${name%%@*}
  seen[$name]=1
  if [ -z "${allowed[$name]:-}" ]; then
    echo "check-exports: $lib exports unexpected symbol: $name" >&2
    status=1
  fi
done <<< "$listing"

for name in "$@"; do
  if [ -z "${seen[$name]:-}" ]; then
    echo "check-exports: $lib does not export: $name" >&2
    status=1
  fi
done

if [ $status -eq 0 ]; then
  echo "check-exports: $lib exports exactly: $*"
fi
exit $status
