# SPDX-License-Identifier: GPL-3.0-or-later
# mavix_fftw_library(<target> <pkg-config module>): an interface library for
# one FFTW precision. Shared as the system has it; with MAVIX_STATIC_RUNTIME
# Debian's archive (position-independent, so it links into the modules too),
# whose symbols the modules' version scripts keep inside.
find_package(PkgConfig REQUIRED)
function(mavix_fftw_library _target _module)
  if(TARGET ${_target})
    return()
  endif()
  string(TOUPPER "MAVIX_${_module}" _prefix)
  pkg_check_modules(${_prefix} REQUIRED IMPORTED_TARGET ${_module})
  add_library(${_target} INTERFACE)
  if(MAVIX_STATIC_RUNTIME)
    find_library(${_prefix}_ARCHIVE NAMES lib${_module}.a HINTS ${${_prefix}_LIBRARY_DIRS} REQUIRED NO_CACHE)
    target_include_directories(${_target} SYSTEM INTERFACE ${${_prefix}_INCLUDE_DIRS})
    target_link_libraries(${_target} INTERFACE ${${_prefix}_ARCHIVE} m)
  else()
    target_link_libraries(${_target} INTERFACE PkgConfig::${_prefix})
  endif()
endfunction()
