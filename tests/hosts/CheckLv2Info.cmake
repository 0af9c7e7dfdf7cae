# SPDX-License-Identifier: BSL-1.0
# Runs lv2info, the lilv host tool, on each plug-in and checks that it finds
# the plug-in in its bundle and lists its ports. PLUGINS is
# "URI|bundle folder|port symbol|port symbol..." per plug-in, plug-ins
# separated by ",".
# With LV2_PATH the bundles are searched there; with BUILD_DIR, STAGE_DIR and
# INSTALL_DIR the build tree is first installed into the staging directory
# and LV2_PATH is the folder the bundles were installed into (plus
# SYSTEM_DIR, the LV2 specifications).
if(DEFINED BUILD_DIR)
  set(prefix /opt/orvel-lv2info-check)
  file(REMOVE_RECURSE ${STAGE_DIR})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR}
            ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix}
    RESULT_VARIABLE result
    OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
  endif()
  if(IS_ABSOLUTE ${INSTALL_DIR})
    set(LV2_PATH ${STAGE_DIR}${INSTALL_DIR}:${SYSTEM_DIR})
  else()
    set(LV2_PATH ${STAGE_DIR}${prefix}/${INSTALL_DIR}:${SYSTEM_DIR})
  endif()
endif()

string(REPLACE "," ";" plugins "${PLUGINS}")
foreach(plugin IN LISTS plugins)
  string(REPLACE "|" ";" fields "${plugin}")
  list(POP_FRONT fields uri bundle_name)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LV2_PATH=${LV2_PATH} ${LV2INFO} ${uri}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE info
    ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "lv2info ${uri} with LV2_PATH=${LV2_PATH} failed (${result}): ${errors}")
  endif()
  string(REGEX MATCH "Bundle: +file://[^\n]*" bundle "${info}")
  string(REPLACE ":" ";" folders "${LV2_PATH}")
  list(GET folders 0 ours)
  if(NOT bundle MATCHES "file://${ours}/${bundle_name}/$")
    message(FATAL_ERROR "lv2info found ${uri} at '${bundle}', not in ${ours}/${bundle_name}")
  endif()
  foreach(symbol IN LISTS fields)
    if(NOT info MATCHES "Symbol: +${symbol}\n")
      message(FATAL_ERROR "lv2info ${uri} lists no port '${symbol}':\n${info}")
    endif()
  endforeach()
  message(STATUS "${uri}: ${bundle}")
endforeach()
if(DEFINED BUILD_DIR)
  file(REMOVE_RECURSE ${STAGE_DIR})
endif()
