# One helper registers every test executable with CTest.
#   brontelix_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [GUI])
# GUI tests run with the offscreen Qt platform, so no display is needed.
find_package(GTest REQUIRED)
include(GoogleTest)

function(brontelix_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    BRONTELIX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  if(T_GUI)
    brontelix_qt_target(${T_NAME})
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  else()
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
