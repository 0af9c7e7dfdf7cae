# SPDX-License-Identifier: BSL-1.0

# plugkit_add_lv2_module(<target> <plugin library> <output directory>)
# Builds an LV2 plug-in library from the LV2 binding and the description
# generator (plugkit_lv2) and a static library that provides createPlugin and
# getPluginInfo. It exports only lv2_descriptor and lv2_generate_ttl and links
# nothing but the C runtime: libstdc++ and libgcc are linked statically so
# that a host built against another C++ runtime can load it (unless
# PLUGKIT_LV2_STATIC_RUNTIME is off).
function(plugkit_add_lv2_module target plugin_lib output_dir)
  set(PLUGKIT_LV2_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/src)
  add_library(${target} MODULE)
  # Only the framework refers to createPlugin, and it comes after the plug-in
  # library on the link line: take the plug-in library whole.
  target_link_libraries(${target} PRIVATE
    plugkit_lv2 $<LINK_LIBRARY:WHOLE_ARCHIVE,${plugin_lib}>)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${output_dir}
    LINK_DEPENDS ${PLUGKIT_LV2_DIR}/lv2-exports.map)
  target_link_options(${target} PRIVATE
    -Wl,--version-script=${PLUGKIT_LV2_DIR}/lv2-exports.map)
  # Off in instrumented builds: the sanitizer runtimes must stay shared and
  # resolve symbols at load time.
  if(PLUGKIT_LV2_STATIC_RUNTIME)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,-z,defs)
  endif()
endfunction()

# plugkit_add_lv2_bundle(<bundle> <plugin library> [<name> <plugin library>]...)
# A complete bundle <bundle>.lv2 in PLUGKIT_LV2_BUILD_DIR: the library
# <bundle>.so (target <bundle>), and its manifest.ttl and <bundle>.ttl, which
# the build tool ttlgen has the library write once it is built (target
# <bundle>-ttl, part of the default build). A bundle of several plug-ins
# names each further one's library <name>.so (target <name>), with its
# description <name>.ttl; the manifest lists them all. 'cmake --install' puts
# the files into PLUGKIT_LV2_INSTALL_DIR/<bundle>.lv2 (relative to the prefix,
# or absolute), install component <bundle>; component <bundle>-user holds the
# bundle folder alone, for the user tarball. The global property
# PLUGKIT_LV2_BUNDLES lists every bundle in the order they were added, and
# PLUGKIT_LV2_LIBRARIES the targets of their libraries.
function(plugkit_add_lv2_bundle bundle plugin_lib)
  set(bundle_dir ${PLUGKIT_LV2_BUILD_DIR}/${bundle}.lv2)
  set(names ${bundle})
  set(plugin_libs ${plugin_lib})
  set(more ${ARGN})
  while(more)
    list(POP_FRONT more name lib)
    list(APPEND names ${name})
    list(APPEND plugin_libs ${lib})
  endwhile()

  set(ttl_files ${bundle_dir}/manifest.ttl)
  set(ttlgen_arguments)
  foreach(name lib IN ZIP_LISTS names plugin_libs)
    plugkit_add_lv2_module(${name} ${lib} ${bundle_dir})
    list(APPEND ttl_files ${bundle_dir}/${name}.ttl)
    if(ttlgen_arguments)
      list(APPEND ttlgen_arguments $<TARGET_FILE:${name}> ${name})
    else()
      set(ttlgen_arguments $<TARGET_FILE:${name}> ${bundle_dir} ${name})
    endif()
  endforeach()

  # ttlgen is a target of tools/ttlgen; its name resolves when the build is generated.
  add_custom_command(
    OUTPUT ${ttl_files}
    COMMAND ttlgen ${ttlgen_arguments}
    DEPENDS ${names} ttlgen
    COMMENT "Writing the Turtle files of ${bundle}.lv2"
    VERBATIM)
  add_custom_target(${bundle}-ttl ALL DEPENDS ${ttl_files})

  set(install_dir ${PLUGKIT_LV2_INSTALL_DIR}/${bundle}.lv2)
  install(TARGETS ${names} LIBRARY DESTINATION ${install_dir} COMPONENT ${bundle})
  install(FILES ${ttl_files} DESTINATION ${install_dir} COMPONENT ${bundle})
  # The same files with the bundle folder at the top, for a user's own LV2
  # folder (~/.lv2): install component <bundle>-user, left out of a plain
  # 'cmake --install' and packed by 'cpack -G TGZ'.
  install(TARGETS ${names} LIBRARY DESTINATION ${bundle}.lv2
          COMPONENT ${bundle}-user EXCLUDE_FROM_ALL)
  install(FILES ${ttl_files} DESTINATION ${bundle}.lv2 COMPONENT ${bundle}-user EXCLUDE_FROM_ALL)
  set_property(GLOBAL APPEND PROPERTY PLUGKIT_LV2_BUNDLES ${bundle})
  set_property(GLOBAL APPEND PROPERTY PLUGKIT_LV2_LIBRARIES ${names})
endfunction()

# plugkit_add_settings(<target> <namespace> <name> <value> [<name> <value>]...)
# A product's published identity as a header of constants: <namespace>.hpp,
# written into the build tree, holds 'constexpr char k<name>[]' for every
# name and value given (URIs, home page, licence: build settings) and the
# project's version as kVersionMajor, kVersionMinor and kVersionMicro. The
# interface library <target> puts it on the include path of what links it.
function(plugkit_add_settings target namespace)
  set(constants "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs name value)
    string(APPEND constants "constexpr char k${name}[] = \"${value}\";\n")
  endwhile()
  set(directory ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(CONFIGURE OUTPUT ${directory}/${namespace}.hpp CONTENT
"// SPDX-License-Identifier: BSL-1.0
// Generated by CMake (plugkit_add_settings): edit the cache variables (and the
// project version), not this file.
#pragma once

#include <cstdint>

namespace ${namespace} {

${constants}
constexpr uint32_t kVersionMajor = ${PROJECT_VERSION_MAJOR};
constexpr uint32_t kVersionMinor = ${PROJECT_VERSION_MINOR};
constexpr uint32_t kVersionMicro = ${PROJECT_VERSION_PATCH};

} // namespace ${namespace}
")
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${directory})
endfunction()
