# SPDX-License-Identifier: BSL-1.0
# Tests of the framework core: diagnostics, String, the Plugin base and the
# exporter. Each program that links the exporter supplies its own createPlugin.

# Reads failed-check lines back from standard error.
add_library(diagnostics_capture STATIC ${CMAKE_CURRENT_SOURCE_DIR}/diagnostics_capture.cpp)
target_include_directories(diagnostics_capture PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(diagnostics_capture PUBLIC plugkit_core GTest::gtest)
# Failed checks print the path of the framework source that holds them.
target_compile_definitions(diagnostics_capture PRIVATE
  PLUGKIT_SOURCE_DIR="${PROJECT_SOURCE_DIR}/plugkit")

add_executable(plugkit_text_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/diagnostics_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/string_test.cpp)
target_link_libraries(plugkit_text_tests PRIVATE diagnostics_capture test_support GTest::gtest_main)
gtest_discover_tests(plugkit_text_tests)

add_executable(plugkit_plugin_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/plugin_base_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/exporter_recording_plugin.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/exporter_test.cpp)
target_link_libraries(plugkit_plugin_tests PRIVATE diagnostics_capture test_support GTest::gtest_main)
gtest_discover_tests(plugkit_plugin_tests)

# Its createPlugin fails, as a plug-in whose creation went wrong would.
add_executable(plugkit_null_factory_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/exporter_null_factory_test.cpp)
target_link_libraries(plugkit_null_factory_tests PRIVATE diagnostics_capture GTest::gtest_main)
gtest_discover_tests(plugkit_null_factory_tests)
