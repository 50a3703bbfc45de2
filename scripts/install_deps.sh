#!/usr/bin/env bash
# Installs the Debian packages the build, tests and benchmarks need. Quiet and
# quick when everything is there; runs apt-get update only when something is
# missing, and sudo only when not root.
set -euo pipefail

packages=(
	cmake ninja-build g++ ccache lld mold pkg-config
	clang-14 libclang-rt-14-dev
	libgtest-dev googletest libgmock-dev
	libbenchmark-dev libabsl-dev nlohmann-json3-dev
	libpolyclipping-dev libstb-dev
	zlib1g-dev libzstd-dev libbrotli-dev libpng-dev libjpeg-dev libturbojpeg0-dev libwebp-dev
	libmbedtls-dev
	libinih-dev
	libmsgpack-dev libjsoncpp-dev rapidjson-dev
	libsdl2-dev
	libasound2-dev
	libsamplerate0-dev
	libconcurrentqueue-dev
	libminizip-dev
	libdw-dev libx11-dev libxrandr-dev xvfb xdotool
	libegl-dev libgl-dev libegl-mesa0 libgl1-mesa-dri libvulkan-dev mesa-vulkan-drivers
	libmeshoptimizer-dev
	libbullet-dev
	liblua5.4-dev
	libfontconfig-dev fonts-dejavu-core
	libluajit-5.1-dev
	python3-dev
)

missing=()
for p in "${packages[@]}"; do
	if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
		missing+=("$p")
	fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -q >/dev/null
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q "${missing[@]}" >/dev/null
