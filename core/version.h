// The build's version record. The source revision is supplied by the build
// when it knows it (ORVEX_VERSION_HASH); without it the version reads
// "unknown" for the hash.
#pragma once

#define ORVEX_VERSION_MAJOR 4
#define ORVEX_VERSION_MINOR 6
#define ORVEX_VERSION_PATCH 1
#define ORVEX_VERSION_STATUS "stable"
#define ORVEX_VERSION_BUILD "official"
#define ORVEX_VERSION_HEX ((ORVEX_VERSION_MAJOR << 16) | (ORVEX_VERSION_MINOR << 8) | ORVEX_VERSION_PATCH)
// Seconds since the epoch of the build; this build records none.
#define ORVEX_VERSION_TIMESTAMP 0

#ifndef ORVEX_VERSION_HASH
#define ORVEX_VERSION_HASH ""
#endif
