#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs them and prints, per
# benchmark executable, the ratio table of each baseline against the engine's
# implementation (see scripts/bench_ratios.py for the naming rule).
# Usage: scripts/bench.sh [benchmark-regex]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install_deps.sh
export CCACHE_BASEDIR="$PWD"
if [ ! -f build-bench/build.ninja ]; then
	cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVEX_TESTS=OFF >/dev/null
fi
cmake --build build-bench -j"$(nproc)"
for b in $(find build-bench/bench -maxdepth 1 -type f -name 'bench_*' -perm -u+x | sort); do
	echo "== $(basename "$b")"
	"$b" --benchmark_filter="${1:-.}" --benchmark_format=json 2>/dev/null | python3 scripts/bench_ratios.py
done
