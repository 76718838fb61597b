# listtrim_add_test(NAME name SOURCES ... LIBS ... [QT])
# One GoogleTest executable; every test in it is registered with ctest.
# QT marks tests that create widgets: they run on Qt's offscreen platform.
include(GoogleTest)
find_package(GTest REQUIRED)

function(listtrim_add_test)
  cmake_parse_arguments(ARG "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  if(ARG_QT)
    # Widget tests bring their own main: it creates the QApplication first.
    add_executable(${ARG_NAME} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/qt_test_main.cpp)
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} Qt6::Widgets Qt6::Test GTest::gtest
                                              GTest::gmock)
  else()
    add_executable(${ARG_NAME} ${ARG_SOURCES})
    target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock
                                              GTest::gtest_main)
  endif()
  target_compile_definitions(${ARG_NAME} PRIVATE
                             LISTTRIM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  listtrim_warnings(${ARG_NAME})
  set(env "")
  if(ARG_QT)
    set(env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES TIMEOUT 120 ENVIRONMENT "${env}")
endfunction()
