# SPDX-License-Identifier: GPL-3.0-or-later
# mavix_add_test(NAME <name> SOURCES <files...> LIBS <targets...>
#                [LABELS <labels...>] [ENVIRONMENT <VAR=value...>]
#                [RESOURCE_LOCK <resources...>])
# Builds one GoogleTest executable and registers its cases with CTest. Tests
# that load the plug-in module link mavix_test_host, which brings its path.
function(mavix_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;ENVIRONMENT;RESOURCE_LOCK" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} mavix_warnings GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE MAVIX_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set(_vProperties)
  if(T_LABELS)
    list(APPEND _vProperties LABELS "${T_LABELS}")
  endif()
  if(T_ENVIRONMENT)
    list(APPEND _vProperties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND _vProperties RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${_vProperties})
endfunction()
