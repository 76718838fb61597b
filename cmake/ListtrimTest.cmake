# listtrim_add_test(NAME name SOURCES ... LIBS ... [QT] [SCREENS json]
#                   [ONE_THREAD suite ...] [PROPERTIES name value ...])
# One GoogleTest executable; every test in it is registered with ctest,
# labelled with NAME.
# QT marks tests that create widgets: they run on Qt's offscreen platform,
# with the screens described in the file SCREENS where given.
# ONE_THREAD names the test suites whose code never starts a thread: their
# tests are labelled one_thread too, and ThreadSanitizer leaves them out. A
# suite not named runs under ThreadSanitizer. PROPERTIES are set on every
# test (not ENVIRONMENT together with QT, which sets its own).
include(GoogleTest)
if(WIN32)
  # Debian's GoogleTest is for Linux; its source builds for Windows too.
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${PROJECT_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# Cross-built for Windows: ctest runs the tests under wine (cmake/wine-run.sh.in).
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(WINE64 wine64 PATHS /usr/lib/wine REQUIRED)
  find_program(WINESERVER wineserver PATHS /usr/lib/wine REQUIRED)
  set(LISTTRIM_WINE_PREFIX ${PROJECT_BINARY_DIR}/wine)
  # The DLLs of the mingw runtime, and Qt's beside its tools.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libstdc++-6.dll
                  OUTPUT_VARIABLE runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libwinpthread-1.dll
                  OUTPUT_VARIABLE threads OUTPUT_STRIP_TRAILING_WHITESPACE)
  cmake_path(GET runtime PARENT_PATH runtime)
  cmake_path(GET threads PARENT_PATH threads)
  cmake_path(NORMAL_PATH threads)
  set(LISTTRIM_WINE_PATH "${runtime};${threads}")
  if(Qt6_DIR)
    cmake_path(SET qtBin NORMALIZE "${Qt6_DIR}/../../../bin")
    string(APPEND LISTTRIM_WINE_PATH ";${qtBin}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/wine-run.sh.in ${PROJECT_BINARY_DIR}/wine-run @ONLY)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
endif()

function(listtrim_add_test)
  cmake_parse_arguments(ARG "QT" "NAME;SCREENS" "SOURCES;LIBS;ONE_THREAD;PROPERTIES" ${ARGN})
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
  listtrim_warnings(${ARG_NAME})
  # The sanitizers make the core's longest tests up to ten times as slow.
  set(timeout 120)
  if(LISTTRIM_SANITIZER)
    set(timeout 1200)
  endif()
  set(properties TIMEOUT ${timeout} ${ARG_PROPERTIES})
  set(arguments)
  if(ARG_QT)
    set(platform offscreen)
    if(ARG_SCREENS)
      set(platform "offscreen:configfile=${ARG_SCREENS}")
    endif()
    if(WIN32)
      # Wine hands no QT_ variable on to a Windows program: the platform as
      # Qt's own argument there.
      set(arguments EXTRA_ARGS -platform ${platform})
    else()
      list(APPEND properties ENVIRONMENT "QT_QPA_PLATFORM=${platform}")
    endif()
  endif()
  # Labelled with the program's name, so that a test preset can pick one.
  set(discovery ${ARG_NAME} ${arguments} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                PROPERTIES ${properties} LABELS ${ARG_NAME})
  if(ARG_ONE_THREAD)
    list(TRANSFORM ARG_ONE_THREAD APPEND ".*")
    list(JOIN ARG_ONE_THREAD ":" oneThread)
    gtest_discover_tests(${discovery} TEST_FILTER "-${oneThread}")
    gtest_discover_tests(${discovery} TEST_FILTER "${oneThread}" TEST_LIST ${ARG_NAME}_one_thread)
    # A discovered test takes a single label only; the second one is added
    # once ctest has discovered the tests, by a script it runs after theirs.
    set(labels ${CMAKE_CURRENT_BINARY_DIR}/${ARG_NAME}_one_thread.cmake)
    file(WRITE ${labels}
         "if(${ARG_NAME}_one_thread)\n"
         "  set_tests_properties(\${${ARG_NAME}_one_thread} PROPERTIES LABELS \"${ARG_NAME};one_thread\")\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels})
  else()
    gtest_discover_tests(${discovery})
  endif()
endfunction()

# listtrim_add_x_test(NAME name SCRIPT script)
# A script that drives the real program in a virtual X server (xvfb-run),
# given the program's path; one at a time, as they share the display's focus.
# -noreset: by default the server resets when its last client goes, and drops
# a client that connects during the reset, such as the next program a script
# starts right after killing the one before.
function(listtrim_add_x_test)
  cmake_parse_arguments(ARG "" "NAME;SCRIPT" "" ${ARGN})
  find_program(XVFB_RUN xvfb-run REQUIRED)
  find_program(XDOTOOL xdotool REQUIRED)
  add_test(NAME ${ARG_NAME}
           COMMAND ${XVFB_RUN} -a -s "-screen 0 1600x900x24 -noreset" ${ARG_SCRIPT}
                   $<TARGET_FILE:listtrim>)
  set_tests_properties(${ARG_NAME} PROPERTIES TIMEOUT 120 RUN_SERIAL TRUE)
endfunction()
