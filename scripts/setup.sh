#!/usr/bin/env bash
# Installs what the build needs (only what is missing), configures build/ with
# Ninja and builds. Then, by the first argument:
#   run   (default) runs the engine on the demo project (tests/data/demo),
#         as a player would: the executable beside the project's files in
#         build/demo, headless for 120 frames unless other options are given
#   test  runs the whole test suite through CTest
#   build only builds
# Extra environment: BUILD_DIR (default build), CMAKE_ARGS (extra configure flags),
# CC and CXX (the compilers, read when the build folder is first configured).
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build_dir=${BUILD_DIR:-build}

bash scripts/install_deps.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/ccache}
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-12G}
# Sources compiled with a precompiled header are cached too.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}

if [ ! -f "$build_dir/build.ninja" ]; then
	cmake -S . -B "$build_dir" -G Ninja ${CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build_dir" -j"$(nproc)"

case "$mode" in
	run)
		cmake --build "$build_dir" --target demo >/dev/null
		cd "$build_dir/demo"
		if [ $# -gt 1 ]; then
			exec ./orvex "${@:2}"
		fi
		exec ./orvex --headless --quit-after 120
		;;
	test) ctest --test-dir "$build_dir" --output-on-failure --no-tests=error -j"$(nproc)" ;;
	build) ;;
	*) echo "usage: $0 [run|test|build]" >&2; exit 2 ;;
esac
