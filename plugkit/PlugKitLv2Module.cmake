# SPDX-License-Identifier: BSL-1.0

# plugkit_add_lv2_module(<target> <plugin library> <output directory>)
# Builds an LV2 plug-in library from the LV2 binding and the description
# generator (plugkit_lv2) and a static library that provides createPlugin. It
# exports only lv2_descriptor and lv2_generate_ttl and links nothing but the C runtime:
# libstdc++ and libgcc are linked statically so that a host built against
# another C++ runtime can load it.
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
  if(NOT ORVEL_SANITIZERS)
    # The sanitizer runtimes must stay shared and resolve symbols at load time.
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc -Wl,-z,defs)
  endif()
endfunction()
