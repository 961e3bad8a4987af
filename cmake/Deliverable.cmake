# velmo_deliver(<target>): copies the built file of <target> into ${VELMO_DIST_DIR}.
function(velmo_deliver target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELMO_DIST_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${target}> ${VELMO_DIST_DIR}/
    VERBATIM)
endfunction()
