# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the staged copy of the sources: dates every file and folder at
# $SOURCE_DATE_EPOCH, else at the last commit, so the archive does not depend on when the
# files were checked out. A tree without git history keeps its own dates.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  execute_process(COMMAND git -C "${CPACK_QUILLO_SOURCE_DIR}" log -1 --format=%ct
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  return()
endif()
message(STATUS "dating the sources at ${epoch} in ${CPACK_TEMPORARY_DIRECTORY}")
execute_process(COMMAND find "${CPACK_TEMPORARY_DIRECTORY}" -exec touch -h -d "@${epoch}" {} +
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "could not date the staged sources")
endif()
