# SPDX-License-Identifier: BSL-1.0
# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE).
if(CPACK_GENERATOR STREQUAL "DEB")
  # The renderer under /usr/bin, each bundle folder in the package's LV2
  # folder under /usr: each component installed with its own prefix (cpack
  # puts a project's folder in front of the install prefix).
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  set(CPACK_INSTALL_CMAKE_PROJECTS
      "${CPACK_ORVEL_BUILD_DIR}" ${CPACK_ORVEL_PROJECT} orvel-phaser-render /usr)
  foreach(component IN LISTS CPACK_ORVEL_USER_COMPONENTS)
    list(APPEND CPACK_INSTALL_CMAKE_PROJECTS
         "${CPACK_ORVEL_BUILD_DIR}" ${CPACK_ORVEL_PROJECT} ${component} /usr/${CPACK_ORVEL_LV2_DIR})
  endforeach()
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  # Only the bundle folders, at the top of the archive.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL ${CPACK_ORVEL_USER_COMPONENTS})
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_NAME}-lv2-${CPACK_PACKAGE_VERSION}")
endif()
