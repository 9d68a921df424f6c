#!/usr/bin/env bash
# Cold start of the editor, 10 runs each under Xvfb with Mesa llvmpipe:
#  1. bin/kivo until its first top-level window is mapped (xdotool);
#  2. kivo_coldstart_bench: main's start-up, engine registration and the main
#     editing window on a fixture draft, until its first paint.
# Prints the median and the maximum in milliseconds from the process start,
# with the load average. Budget: median <= 1500 ms.
# Usage: scripts/coldstart-bench.sh [build dir] [runs]   (run inside xvfb-run)
set -euo pipefail

build="${1:-build}"
runs="${2:-10}"
kivo="$build/bin/kivo"
bench="$build/bin/kivo_coldstart_bench"
for f in "$kivo" "$bench"; do
  [ -x "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is needed (scripts/install-deps.sh)" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "run under xvfb-run" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A fresh local data folder for every run of a series, as on a first start.
fresh_home() {
  rm -rf "$work/home"
  mkdir -p "$work/home" "$work/run"
  chmod 700 "$work/run"
  export HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" XDG_CONFIG_HOME="$work/home/.config"
  export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/run"
}

stats() {  # prints "median max" of the numbers on stdin
  sort -n | awk '{v[NR]=$1} END {m = (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2; printf "%.0f %.0f\n", m, v[NR]}'
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# 1. bin/kivo: first visible top-level window.
kivo_times=()
for i in $(seq "$runs"); do
  fresh_home
  start=$(date +%s%N)
  "$kivo" >/dev/null 2>&1 &
  pid=$!
  if ! timeout 60 xdotool search --sync --onlyvisible --limit 1 --pid "$pid" '' >/dev/null 2>&1; then
    echo "bin/kivo showed no window within 60 s" >&2
    kill "$pid" 2>/dev/null || true
    exit 1
  fi
  end=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  kivo_times+=($(( (end - start) / 1000000 )))
done
read -r km kx < <(printf '%s\n' "${kivo_times[@]}" | stats)

# 2. The main window on a fixture draft, to its first paint.
win_times=()
for i in $(seq "$runs"); do
  fresh_home
  uid="$("$bench" --prepare 2>/dev/null | tail -1)"
  line="$(KIVO_BENCH_T0_NS=$(date +%s%N) "$bench" "$uid" 2>/dev/null | grep "^startup" | tail -1)" || true
  case "$line" in
    startup*) ;;
    *) echo "the benchmark program failed (run $i)" >&2; exit 1 ;;
  esac
  win_times+=("$(echo "$line" | awk '{print $NF}')")
  echo "  run $i: $line"
done
read -r wm wx < <(printf '%s\n' "${win_times[@]}" | stats)

echo "bin/kivo first window mapped:        median ${km} ms, max ${kx} ms (${runs} runs)"
echo "main window on a draft, first paint: median ${wm} ms, max ${wx} ms (${runs} runs)"
echo "budget: median <= 1500 ms"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
