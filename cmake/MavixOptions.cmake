# SPDX-License-Identifier: GPL-3.0-or-later
option(MAVIX_WERROR "Treat compiler warnings as errors" OFF)
option(MAVIX_BUILD_TESTS "Build the test suite" ON)
option(MAVIX_BUILD_BENCH "Build the benchmarks" OFF)
option(MAVIX_BUILD_TOOLS "Build the command-line tools" ON)
option(MAVIX_FUZZ "Build the libFuzzer targets (Clang only)" OFF)
set(MAVIX_SANITIZE "" CACHE STRING "Sanitizers to build with: address,undefined or thread")
set(MAVIX_VST_INSTALL_DIR "$ENV{HOME}/.vst" CACHE PATH "Folder the plug-in is installed into")
option(MAVIX_BUILD_LV2 "Build the LV2 bundle" ON)
set(MAVIX_LV2_INSTALL_DIR "$ENV{HOME}/.lv2" CACHE PATH "Folder the LV2 bundle is installed into")
option(MAVIX_STATIC_RUNTIME "Link libstdc++, libgcc and FFTW into the binaries (the portable archive)" OFF)
if(CMAKE_BUILD_TYPE STREQUAL "Release")
  set(_bReproducibleDefault ON)
else()
  set(_bReproducibleDefault OFF)
endif()
option(MAVIX_REPRODUCIBLE "Keep the source and build folders out of the binaries" ${_bReproducibleDefault})

# Warnings apply to our own targets only (third-party headers stay quiet).
add_library(mavix_warnings INTERFACE)
target_compile_options(mavix_warnings INTERFACE -Wall -Wextra $<$<BOOL:${MAVIX_WERROR}>:-Werror>
  # GCC 12 reports false overlaps inside libstdc++'s own string concatenation
  # at -O2 (GCC bug 105329); the warning says nothing about our code there.
  $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)

# The audio path must compute exactly the same in every build and on every
# vector path: no contraction into fused multiply-adds behind our back.
add_compile_options(-ffp-contract=off)

# A host loads the plug-in next to its own C++ runtime, which may be older than
# ours; with the runtime inside, the modules need nothing of the host's (the
# version scripts keep its symbols in).
if(MAVIX_STATIC_RUNTIME)
  if(MAVIX_SANITIZE OR MAVIX_FUZZ)
    message(FATAL_ERROR "MAVIX_STATIC_RUNTIME is for plain builds: sanitizer runtimes need the shared C++ runtime")
  endif()
  # The runtime's archives are built in sections; dropping those nothing uses
  # also drops what they need of a newer glibc (std::random_device's
  # arc4random, glibc 2.36).
  add_link_options(-static-libstdc++ -static-libgcc -Wl,--gc-sections)
endif()

# The same commit built in two folders gives the same bytes: file names in
# assertions and debug information are relative to the source folder, and
# what the build folder generates is named from "build".
if(MAVIX_REPRODUCIBLE)
  add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=build)
endif()

if(MAVIX_SANITIZE)
  add_compile_options(-fsanitize=${MAVIX_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${MAVIX_SANITIZE})
endif()
if(MAVIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "MAVIX_FUZZ needs Clang")
  endif()
  # Every library gets the coverage instrumentation; only fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
