# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DMODULE=... -DSOURCE=... -P source_date_print.cmake: prints the date
# MavixSourceDate gives the sources in SOURCE.
include(${MODULE})
mavix_source_date(szDate ${SOURCE})
execute_process(COMMAND ${CMAKE_COMMAND} -E echo ${szDate})
