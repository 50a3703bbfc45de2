#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/), runs every benchmark in its
# own process (repeated, medians kept) and prints, per benchmark executable, the
# ratio of the engine's time to each peer's (ours / peer; see
# scripts/bench_ratios.py for the naming rule and the settings).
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
	python3 scripts/bench_ratios.py "$b" "${1:-.}"
done
