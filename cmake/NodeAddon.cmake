# Node addons: one build recipe for all four, and one JavaScript test set-up.
#
# The client's host is its Electron executable velmo.exe, whose Node module version is 80:
# Electron 9 (Chromium 83, Node 12.14.1). Node 12.14.1 offers Node-API version 5, so the
# addons are compiled against Node-API 5 and use nothing newer (no instance data, no type
# tags, no finalizer-only variants), even though the test host (Node 22) offers 10.
set(VELMO_NAPI_VERSION 5)

set(VELMO_NODE_MODULES ${VELMO_NPM_DIR}/node_modules)
set(VELMO_NODE_API_DEF ${VELMO_NODE_MODULES}/node-api-headers/def/node_api.def)

# A delay-load import library of the Node-API functions. The .def file names node.exe as
# their DLL; the hook in host_delay_load.cpp answers that name with the host process's own
# module, so an addon loads into a host of any name (velmo.exe, node.exe, electron.exe).
set(_velmo_node_delay_lib ${CMAKE_BINARY_DIR}/node_addon/libnode_api_delay.a)
add_custom_command(OUTPUT ${_velmo_node_delay_lib}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/node_addon
  COMMAND ${CMAKE_DLLTOOL} -d ${VELMO_NODE_API_DEF} -y ${_velmo_node_delay_lib} -D node.exe
  DEPENDS ${VELMO_NODE_API_DEF}
  COMMENT "Delay-load import library of Node-API"
  VERBATIM)
add_custom_target(velmo_node_delay_lib DEPENDS ${_velmo_node_delay_lib})

# The Node-API interface every addon compiles against (an interface target, so remowerk,
# snapwerk and test addons see the same headers, version and hook).
add_library(velmo_node_api INTERFACE)
target_include_directories(velmo_node_api SYSTEM INTERFACE
  ${VELMO_NODE_MODULES}/node-api-headers/include
  ${VELMO_NODE_MODULES}/node-addon-api)
# NAPI_EXTERN keeps its default: with __declspec(dllimport) the calls go through the __imp_
# slots only, and GNU ld 2.40 then drops the stubs of dlltool's delay-load library, leaving
# zeroed slots (a call to address 0 on the first Node-API call).
target_compile_definitions(velmo_node_api INTERFACE
  NAPI_VERSION=${VELMO_NAPI_VERSION}
  NODE_ADDON_API_DISABLE_CPP_EXCEPTIONS
  NODE_ADDON_API_DISABLE_DEPRECATED)
target_sources(velmo_node_api INTERFACE ${CMAKE_SOURCE_DIR}/cmake/node_addon/host_delay_load.cpp)
target_link_libraries(velmo_node_api INTERFACE ${_velmo_node_delay_lib})
add_dependencies(velmo_node_api velmo_node_delay_lib)

# velmo_add_addon(<name> SOURCES <files...> [LIBS <libraries...>] [TEST_ONLY])
# Builds <name>.node (a DLL without "lib" prefix) with the C/C++ runtimes linked statically,
# Node-API resolved from the host process, and delivers it into ${VELMO_DIST_DIR}
# (a TEST_ONLY addon stays in the build tree).
# __FILE__ inside the addon reads relative to the repository root, so texts that name a
# source file do not carry the build machine's folders.
function(velmo_add_addon name)
  cmake_parse_arguments(A "TEST_ONLY" "" "SOURCES;LIBS" ${ARGN})
  if(NOT A_SOURCES)
    message(FATAL_ERROR "velmo_add_addon(${name}): SOURCES missing")
  endif()
  add_library(${name} MODULE ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".node")
  target_compile_options(${name} PRIVATE "-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=")
  target_link_libraries(${name} PRIVATE velmo_node_api ${A_LIBS})
  target_link_options(${name} PRIVATE -static -static-libgcc -static-libstdc++)
  if(NOT A_TEST_ONLY)
    velmo_deliver(${name})
  endif()
endfunction()

# velmo_add_js_test(<test name> <script.js> ADDONS <targets...> [FILES <files...>]
#                   [LABELS ...] [TIMEOUT s] [LANG locale] [DPI dots-per-inch])
# Runs <script.js> in the Windows node.exe under Wine. The runner copies node.exe as
# velmo.exe into a fresh folder on drive C: of the test's prefix together with the addons,
# the extra files and the script (no node.exe there), redirects the host's stdout and stderr
# to files (node.exe cannot write to a pipe under Wine) and fails on a non-zero exit.
# The script sees the folder as its __dirname and the addons as ./<name>.node. With DPI, the
# world's screen has that many dots per inch (96 is 100 %, 144 is 150 %) for the host.
function(velmo_add_js_test name script)
  cmake_parse_arguments(T "" "TIMEOUT;LANG;DPI" "ADDONS;FILES;LABELS" ${ARGN})
  get_filename_component(script_path ${script} ABSOLUTE)
  set(files ${script_path})
  foreach(addon IN LISTS T_ADDONS)
    list(APPEND files $<TARGET_FILE:${addon}>)
  endforeach()
  foreach(extra IN LISTS T_FILES)
    if(TARGET ${extra})
      list(APPEND files $<TARGET_FILE:${extra}>)
    else()
      get_filename_component(extra_path ${extra} ABSOLUTE)
      list(APPEND files ${extra_path})
    endif()
  endforeach()
  velmo_pass_on_test_options(extra)
  velmo_add_wine_test(${name}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/tests/lib/run_js_test.py ${name} ${files}
    LABELS js ${T_LABELS} ${extra})
  if(T_DPI)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "VELMO_TEST_DPI=${T_DPI}")
  endif()
endfunction()
