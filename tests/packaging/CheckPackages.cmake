# SPDX-License-Identifier: BSL-1.0
# Makes both packages with cpack and checks what they hold.
# Arguments: CPACK, DPKG_DEB, BUILD_DIR, STAGE_DIR, LV2_DIR (the bundles'
# install dir relative to the prefix), BUNDLES, the bundle names, and
# FURTHER_PLUGINS, the further libraries of bundles of several plug-ins, as
# <bundle>/<library name>.
file(REMOVE_RECURSE ${STAGE_DIR})

function(run)
  execute_process(COMMAND ${ARGV} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGV} failed (${result}):\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

function(make_package generator pattern)
  run(${CMAKE_COMMAND} -E chdir ${BUILD_DIR} ${CPACK} -G ${generator} -B ${STAGE_DIR})
  file(GLOB package ${STAGE_DIR}/${pattern})
  list(LENGTH package count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "cpack -G ${generator} made [${package}], expected one ${pattern}")
  endif()
  set(package ${package} PARENT_SCOPE)
endfunction()

# The files of an archive listing (tar -tz or dpkg-deb -c), directories left out.
function(files_of listing prefix)
  string(REPLACE "\n" ";" lines "${listing}")
  set(files)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^.* ${prefix}" "" path "${line}")
    if(NOT path STREQUAL "" AND NOT path MATCHES "/$")
      list(APPEND files ${path})
    endif()
  endforeach()
  list(SORT files)
  set(files ${files} PARENT_SCOPE)
endfunction()

function(expect_files what actual expected)
  list(SORT expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what} holds\n  [${actual}]\nexpected\n  [${expected}]")
  endif()
endfunction()

set(bundle_files)
foreach(bundle IN LISTS BUNDLES)
  list(APPEND bundle_files
    ${bundle}.lv2/manifest.ttl ${bundle}.lv2/${bundle}.so ${bundle}.lv2/${bundle}.ttl)
endforeach()
foreach(plugin IN LISTS FURTHER_PLUGINS)
  string(REPLACE "/" ";" parts ${plugin})
  list(GET parts 0 bundle)
  list(GET parts 1 name)
  list(APPEND bundle_files ${bundle}.lv2/${name}.so ${bundle}.lv2/${name}.ttl)
endforeach()

make_package(DEB "*.deb")
run(${DPKG_DEB} -c ${package})
files_of("${output}" "\\./")
set(expected usr/bin/orvel-phaser-render)
foreach(file IN LISTS bundle_files)
  list(APPEND expected usr/${LV2_DIR}/${file})
endforeach()
expect_files(${package} "${files}" "${expected}")
run(${DPKG_DEB} -f ${package} Depends)
foreach(dependency libc6 liblilv-0-0 libsndfile1)
  if(NOT output MATCHES "(^|, )${dependency} ")
    message(FATAL_ERROR "${package} does not depend on ${dependency}: ${output}")
  endif()
endforeach()

make_package(TGZ "*.tar.gz")
run(tar -tvzf ${package})
files_of("${output}" "")
expect_files(${package} "${files}" "${bundle_files}")

file(REMOVE_RECURSE ${STAGE_DIR})
message(STATUS "packages hold the bundles [${BUNDLES}] as expected")
