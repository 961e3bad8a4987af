# Makes the installer's payload archive (cmake -P). Variables:
#   OUT        the archive to write
#   SEVEN_ZIP  Debian's 7-Zip command (7zz or 7z)
#   PAYLOAD    empty: pack FILES; a .7z file: take it as it is; a folder: pack its contents
#   FILES_LIST a file naming, one a line, the files and folders of the default payload (each
#              copied into the root)
#   STAGE      scratch folder for the default payload
# Packing: 7z, LZMA2, BCJ on the executables (7-Zip detects them; level 7 keeps the
# filter at BCJ, higher levels switch to BCJ2), solid.
cmake_minimum_required(VERSION 3.25)

function(pack folder)
  file(REMOVE "${OUT}.tmp")
  execute_process(COMMAND "${SEVEN_ZIP}" a -t7z -m0=LZMA2 -mx=7 -ms=on "${OUT}.tmp" .
                  WORKING_DIRECTORY "${folder}" RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "packing ${folder} into ${OUT} failed (${rc})")
  endif()
  file(RENAME "${OUT}.tmp" "${OUT}")
endfunction()

if(PAYLOAD MATCHES "\\.7z$" AND NOT IS_DIRECTORY "${PAYLOAD}")
  if(NOT EXISTS "${PAYLOAD}")
    message(FATAL_ERROR "VELMO_PAYLOAD names no file: ${PAYLOAD}")
  endif()
  file(COPY_FILE "${PAYLOAD}" "${OUT}" ONLY_IF_DIFFERENT)
elseif(PAYLOAD)
  if(NOT IS_DIRECTORY "${PAYLOAD}")
    message(FATAL_ERROR "VELMO_PAYLOAD is neither a folder nor a .7z file: ${PAYLOAD}")
  endif()
  pack("${PAYLOAD}")
else()
  file(REMOVE_RECURSE "${STAGE}")
  file(MAKE_DIRECTORY "${STAGE}")
  file(STRINGS "${FILES_LIST}" files)
  foreach(f IN LISTS files)
    if(f)
      file(COPY "${f}" DESTINATION "${STAGE}")
    endif()
  endforeach()
  pack("${STAGE}")
endif()
