# SPDX-License-Identifier: GPL-3.0-or-later
# Run by CPack on the finished archives: clears the gzip header's time of compression (bytes 4
# to 7, which no checksum covers), the one field that changes from one packing to the next.
foreach(archive IN LISTS CPACK_PACKAGE_FILES)
  if(archive MATCHES "\\.tar\\.gz$")
    execute_process(COMMAND dd if=/dev/zero of=${archive} bs=1 seek=4 count=4 conv=notrunc status=none
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "could not clear the time in ${archive}")
    endif()
  endif()
endforeach()
