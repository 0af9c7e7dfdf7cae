# SPDX-License-Identifier: BSL-1.0
# Installs the build tree into a staging directory and checks that the bundle
# lands where ORVEL_LV2_INSTALL_DIR says (relative to the prefix, or
# absolute), holding exactly the build tree's libraries and Turtle files.
# Arguments: BUILD_DIR, STAGE_DIR, INSTALL_DIR, BUNDLE_DIR, BUNDLE_NAME and
# COMPONENT, the install component of the bundle.
set(prefix /opt/orvel-install-check)
file(REMOVE_RECURSE ${STAGE_DIR})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGE_DIR}
          ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component ${COMPONENT}
  RESULT_VARIABLE result
  OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

if(IS_ABSOLUTE ${INSTALL_DIR})
  set(installed ${STAGE_DIR}${INSTALL_DIR}/${BUNDLE_NAME}.lv2)
else()
  set(installed ${STAGE_DIR}${prefix}/${INSTALL_DIR}/${BUNDLE_NAME}.lv2)
endif()

file(GLOB contents RELATIVE ${installed} ${installed}/*)
list(SORT contents)
file(GLOB expected RELATIVE ${BUNDLE_DIR} ${BUNDLE_DIR}/*)
list(SORT expected)
foreach(file manifest.ttl ${BUNDLE_NAME}.so ${BUNDLE_NAME}.ttl)
  list(FIND expected ${file} found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the build tree's ${BUNDLE_DIR} lacks ${file}")
  endif()
endforeach()
if(NOT contents STREQUAL expected)
  message(FATAL_ERROR "${installed} holds [${contents}], expected [${expected}]")
endif()
foreach(file IN LISTS expected)
  file(SHA256 ${BUNDLE_DIR}/${file} built)
  file(SHA256 ${installed}/${file} copy)
  if(NOT built STREQUAL copy)
    message(FATAL_ERROR "${installed}/${file} differs from the build tree's")
  endif()
endforeach()
file(REMOVE_RECURSE ${STAGE_DIR})
message(STATUS "bundle installed as ${installed}")
