# Makes the uninstaller's skin from the programs' skin folder: the same files, except that
# the message box's label "information" stretches over the box's width instead of a fixed
# one, as the uninstaller's longer texts need. Its height stays automatic: a label without
# a height would get only what is left of its automatically sized box, which is nothing.
#   cmake -DSKIN_DIR=<programs' res folder> -DSTAGE=<work folder> -DOUT=<zip> -P make_uninstall_skin.cmake
foreach(var SKIN_DIR STAGE OUT)
  if(NOT ${var})
    message(FATAL_ERROR "make_uninstall_skin: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${STAGE})
file(COPY ${SKIN_DIR} DESTINATION ${STAGE})
set(msgbox ${STAGE}/res/form/msgbox.xml)
file(READ ${msgbox} layout)
string(REGEX MATCH "<Label[^>]*name=\"information\"[^>]*>" label "${layout}")
if(NOT label)
  message(FATAL_ERROR "make_uninstall_skin: no label \"information\" in ${msgbox}")
endif()
string(REGEX REPLACE "[ \t\r\n]+width=\"[^\"]*\"" "" stretched "${label}")
string(REPLACE "name=\"information\"" "name=\"information\" width=\"stretch\"" stretched "${stretched}")
string(REPLACE "${label}" "${stretched}" layout "${layout}")
file(WRITE ${msgbox} "${layout}")

file(REMOVE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUT} --format=zip res
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "make_uninstall_skin: cannot pack ${OUT}")
endif()
