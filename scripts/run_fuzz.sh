#!/usr/bin/env bash
# Runs every fuzz target of a clang build for a fixed time each, all at once,
# starting from its seeds (fuzz/seeds/<reader>/, never written to). A crash,
# a sanitizer report, a leak, a time-out or an out-of-memory stops that target
# and fails the run; its log and reproducer stay in the work folder, which is
# removed when every target passed.
# The mutation seed is fixed (ORVEX_FUZZ_SEED, default 1) so a run repeats
# what an earlier run on the same code explored; set it to 0 for a fresh one.
# Usage: run_fuzz.sh BUILD_DIR SECONDS_PER_TARGET
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=$1
seconds=$2
seed=${ORVEX_FUZZ_SEED:-1}
work=$(mktemp -d "${TMPDIR:-/tmp}/orvex-fuzz.XXXXXX")

targets=()
for exe in "$build_dir"/fuzz/fuzz_*; do
	[ -x "$exe" ] && targets+=("$exe")
done
if [ ${#targets[@]} -eq 0 ]; then
	echo "no fuzz targets in $build_dir/fuzz" >&2
	exit 1
fi

# Requests above 1 GiB fail like any refused allocation (as they would in a
# 32-bit process), so the readers' out-of-memory paths are what gets tested;
# libFuzzer's own limit sits above that and catches real growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:max_allocation_size_mb=1024:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}

pids=()
for exe in "${targets[@]}"; do
	name=$(basename "$exe")
	reader=${name#fuzz_}
	mkdir -p "$work/$reader/corpus"
	(
		cd "$work/$reader"
		"$OLDPWD/$exe" corpus "$OLDPWD/fuzz/seeds/$reader" \
			-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
			-malloc_limit_mb=3072 -seed="$seed" -print_final_stats=1 >log 2>&1
	) &
	pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
	name=$(basename "${targets[$i]}")
	reader=${name#fuzz_}
	if wait "${pids[$i]}"; then
		runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/$reader/log" | grep -o '[0-9]*$' || echo "?")
		echo "fuzz $reader: ok, $runs inputs in ${seconds} s"
	else
		failed=$((failed + 1))
		echo "fuzz $reader: FAILED (log and reproducer in $work/$reader)"
		tail -n 40 "$work/$reader/log"
	fi
done
echo "fuzz: ${#targets[@]} targets, $failed failed"
if [ "$failed" -ne 0 ]; then
	exit 1
fi
rm -rf "$work"
