#!/bin/sh
# The workload kernel's cost from each compiler, side by side in one run.
#
# usage: benchmarks/yunsuan_compilers.sh [ROUNDS [SECONDS]]
#
# Builds the kernel's clock-timed benchmark, yunsuan_clock, in build/compilers/ with g++ -O2
# (RelWithDebInfo, the default preset's flags), g++ -O3 (Release, the Debian package's),
# clang++ -O2 (RelWithDebInfo) and, where MinGW-w64 and Wine are installed, the windows
# preset's compiler and flags (RelWithDebInfo, run under Wine).  Then it runs the builds in
# turn, ROUNDS rounds (default 10) of SECONDS each (default 1, whole calls of about a
# second), so that a change in the machine's speed touches them all alike, and prints
# each build's quickest call in ns per comparison and its ratio to the quickest build.
# The load average is printed before and after: measure on an idle machine.
set -eu

rounds=${1:-10}
seconds=${2:-1}
case $rounds in
  '' | *[!0-9]* | 0)
    echo "usage: $0 [ROUNDS [SECONDS]]" >&2
    exit 2
    ;;
esac

src=$(cd "$(dirname "$0")/.." && pwd)
out=$src/build/compilers
mkdir -p "$out"

# build NAME CMAKE-ARGS...: configures one variant and builds its yunsuan_clock.
build() {
  name=$1
  shift
  echo "building $name ..."
  log=$out/$name.log
  if ! cmake -S "$src" -B "$out/$name" -DQUORVEL_BENCHMARKS=ON -DQUORVEL_TESTS=OFF "$@" >"$log" 2>&1 ||
    ! cmake --build "$out/$name" -j 2 --target yunsuan_clock >>"$log" 2>&1; then
    echo "building $name failed; see $log" >&2
    exit 1
  fi
}

build gcc-O2 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++
build gcc-O3 -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=g++
build clang-O2 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++
builds="gcc-O2 gcc-O3 clang-O2"
if command -v x86_64-w64-mingw32-g++-posix >/dev/null && command -v wine >/dev/null; then
  build mingw-O2 -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$src/cmake/mingw-w64.cmake"
  builds="$builds mingw-O2"
  WINEPREFIX=$out/wine WINEDEBUG=-all
  export WINEPREFIX WINEDEBUG
  wine "$out/mingw-O2/bin/yunsuan_clock.exe" 0.1 >/dev/null 2>&1 # makes the Wine prefix
else
  echo "MinGW-w64 or Wine is missing: the Windows build is left out"
fi

# run NAME: one round of one build, the quickest call's ns per comparison.
run() {
  case $1 in
    mingw-*) wine "$out/$1/bin/yunsuan_clock.exe" "$seconds" 2>/dev/null ;;
    *) "$out/$1/bin/yunsuan_clock" "$seconds" ;;
  esac | tr -d '\r' | awk '$1 == "ns_per_comparison" { print $3 }'
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
results=$out/results.txt
: >"$results"
i=1
while [ "$i" -le "$rounds" ]; do
  for b in $builds; do
    echo "$b $(run "$b")" >>"$results"
  done
  i=$((i + 1))
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

awk '
  { if (!($1 in best) || $2 < best[$1]) best[$1] = $2; all[$1] = all[$1] " " $2
    if (!($1 in seen)) { seen[$1] = 1; order[++n] = $1 } }
  END {
    for (i = 1; i <= n; i++) if (i == 1 || best[order[i]] < quickest) quickest = best[order[i]]
    printf "%-9s %8s %9s  %s\n", "build", "best ns", "/quickest", "every round"
    for (i = 1; i <= n; i++)
      printf "%-9s %8.4f %9.3f %s\n", order[i], best[order[i]], best[order[i]] / quickest, all[order[i]]
  }' "$results"
