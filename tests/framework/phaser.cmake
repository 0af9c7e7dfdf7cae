# SPDX-License-Identifier: BSL-1.0
# The phaser plug-in class and its parameter table, linked as a host binding
# links them.
add_executable(phaser_plugin_tests
  phaser_test_helpers.cpp
  phaser_table_test.cpp
  phaser_plugin_test.cpp
  phaser_bypass_test.cpp
  phaser_fpu_test.cpp)
target_link_libraries(phaser_plugin_tests PRIVATE phaser_plugin test_support GTest::gtest_main)
# The index check's message names its source file and line.
target_compile_definitions(phaser_plugin_tests PRIVATE
  PHASER_SHARED_SOURCE="${PROJECT_SOURCE_DIR}/phaser/PhaserShared.cpp")
gtest_discover_tests(phaser_plugin_tests)
