# SPDX-License-Identifier: GPL-3.0-or-later
# The date of the sources as YYYY-MM-DD (UTC), for files such as the manual
# page that carry a date: two builds of the same commit must write the same
# bytes, so it never comes from the clock. SOURCE_DATE_EPOCH decides when
# set (string(TIMESTAMP) honours it), else the last commit of the checkout
# the sources are, else a fixed date.
set(MAVIX_SOURCE_DATE_FALLBACK "2026-12-16")

function(mavix_source_date a_szResult a_szSourceDir)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    string(TIMESTAMP szDate "%Y-%m-%d" UTC)
    set(${a_szResult} ${szDate} PARENT_SCOPE)
    return()
  endif()
  set(szDate ${MAVIX_SOURCE_DATE_FALLBACK})
  find_package(Git QUIET)
  if(GIT_FOUND)
    # Only the sources' own checkout counts, not one they were unpacked into.
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${a_szSourceDir} rev-parse --show-toplevel
      OUTPUT_VARIABLE szTop OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nTopStatus ERROR_QUIET)
    if(nTopStatus EQUAL 0)
      file(REAL_PATH "${szTop}" szTop)
      file(REAL_PATH "${a_szSourceDir}" szSource)
    endif()
    if(nTopStatus EQUAL 0 AND szTop STREQUAL szSource)
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${a_szSourceDir} log -1 --format=%ct
        OUTPUT_VARIABLE szEpoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nLogStatus ERROR_QUIET)
      if(nLogStatus EQUAL 0 AND szEpoch MATCHES "^[0-9]+$")
        set(ENV{SOURCE_DATE_EPOCH} ${szEpoch})
        string(TIMESTAMP szDate "%Y-%m-%d" UTC)
        unset(ENV{SOURCE_DATE_EPOCH})
      endif()
      # A new commit or checkout moves HEAD's log: configure again then.
      execute_process(COMMAND ${GIT_EXECUTABLE} -C ${a_szSourceDir} rev-parse --path-format=absolute --git-path logs/HEAD
        OUTPUT_VARIABLE szHeadLog OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE nPathStatus ERROR_QUIET)
      if(nPathStatus EQUAL 0 AND EXISTS "${szHeadLog}" AND NOT CMAKE_SCRIPT_MODE_FILE)
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${szHeadLog}")
      endif()
    endif()
  endif()
  set(${a_szResult} ${szDate} PARENT_SCOPE)
endfunction()
