# Build settings shared by every target, and the helpers that make one static
# library per top-level area. Sources are found by globbing, so adding a file to
# a folder needs no CMake edit.

find_program(ORVEX_CCACHE ccache)
if(ORVEX_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${ORVEX_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVEX_CCACHE})
endif()

# Default build: -O2 -g1. Every reported check stays in every build type; the
# engine never keys behaviour on NDEBUG.
set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1" CACHE STRING "" FORCE)
set(CMAKE_CXX_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)
# Debug is what the sanitizer builds use.
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -g" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_DEBUG "-O1 -g" CACHE STRING "" FORCE)
set(CMAKE_C_FLAGS_RELEASE "-O2" CACHE STRING "" FORCE)

# Report paths are relative to the repository root whether the compiler sees
# absolute paths or paths relative to the build folder.
file(RELATIVE_PATH ORVEX_SOURCE_FROM_BUILD ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/+$" "" ORVEX_SOURCE_FROM_BUILD "${ORVEX_SOURCE_FROM_BUILD}")
set(ORVEX_PREFIX_MAPS -ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
if(ORVEX_SOURCE_FROM_BUILD)
  list(APPEND ORVEX_PREFIX_MAPS -ffile-prefix-map=${ORVEX_SOURCE_FROM_BUILD}/=)
endif()

add_library(orvex_flags INTERFACE)
target_compile_options(orvex_flags INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wnon-virtual-dtor
  -ffp-contract=off -fno-fast-math -fno-strict-aliasing
  ${ORVEX_PREFIX_MAPS}
  -ffunction-sections -fdata-sections)
# clang stamps precompiled headers with a time, which would keep the compiler
# cache from reusing anything compiled with them.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(orvex_flags INTERFACE "SHELL:-Xclang -fno-pch-timestamp")
endif()
# Shadowing of locals: each compiler has its own spelling; an unknown flag only
# makes the other one warn in every file and check nothing.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(orvex_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wshadow=local>)
elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  target_compile_options(orvex_flags INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wshadow>)
endif()
target_include_directories(orvex_flags INTERFACE ${CMAKE_SOURCE_DIR})


# lld first: Debian 12's mold (1.10) lays a thread-local segment over the
# read-only-after-relocation range, and the loader then refuses the binary
# ("cannot apply additional memory protection after relocation").
find_program(ORVEX_LLD ld.lld)
if(ORVEX_LLD)
  add_link_options(-fuse-ld=lld)
else()
  find_program(ORVEX_MOLD mold)
  if(ORVEX_MOLD)
    add_link_options(-fuse-ld=mold)
  endif()
endif()
# No identical-code folding: method-pointer callables compare function addresses.
add_link_options(-Wl,--gc-sections)

if(ORVEX_SANITIZE)
  add_compile_options(-fsanitize=${ORVEX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${ORVEX_SANITIZE})
endif()
# Coverage feedback for the fuzz targets (clang only); the runtime itself is
# linked into the fuzz targets alone.
if(ORVEX_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# orvex_area(name folder... [LINKS libs...] [PCH headers...])
# One static library made of every .cpp/.c under the given folders.
function(orvex_area name)
  cmake_parse_arguments(A "" "" "DIRS;LINKS;PCH;EXCLUDE" ${ARGN})
  set(srcs)
  foreach(d ${A_DIRS})
    file(GLOB_RECURSE s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.c)
    list(APPEND srcs ${s})
  endforeach()
  foreach(e ${A_EXCLUDE})
    list(FILTER srcs EXCLUDE REGEX "${e}")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC orvex_flags ${A_LINKS})
  # Engine code builds without exceptions; tests and benchmarks keep them for
  # their frameworks.
  target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>)
  if(A_PCH)
    target_precompile_headers(${name} PRIVATE ${A_PCH})
  endif()
endfunction()
