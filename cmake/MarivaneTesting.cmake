# Helpers shared by every module's tests, benchmarks and fuzz targets.
if(MARIVANE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# Labels a test may carry (ctest -L LABEL runs those, -LE LABEL leaves them out).
set(MARIVANE_TEST_LABELS unit ui xvfb bus mapdata cli fuzz install)
# A case that hangs fails after this many seconds unless its test says otherwise.
set(MARIVANE_TEST_TIMEOUT 120)

# marivane_label_test(TEST LABELS l1 l2 [TIMEOUT seconds])
# Labels and the time limit of a test added with add_test.
function(marivane_label_test test)
  cmake_parse_arguments(L "" "TIMEOUT" "LABELS" ${ARGN})
  foreach(label IN LISTS L_LABELS)
    if(NOT label IN_LIST MARIVANE_TEST_LABELS)
      message(FATAL_ERROR "test ${test}: unknown label ${label} (known: ${MARIVANE_TEST_LABELS})")
    endif()
  endforeach()
  if(NOT L_TIMEOUT)
    set(L_TIMEOUT ${MARIVANE_TEST_TIMEOUT})
  endif()
  set_tests_properties(${test} PROPERTIES LABELS "${L_LABELS}" TIMEOUT ${L_TIMEOUT})
endfunction()

# marivane_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2] [TIMEOUT seconds])
# One gtest executable; every case becomes a CTest test with the labels (by
# default from the name: ui_*, bus_*, mapdata_*, else unit) and the time limit
# of each case (MARIVANE_TEST_TIMEOUT by default). Its main points the
# settings, data and temporary folders and HOME at a private sandbox, so no
# test touches the real user's, whether ctest or a person starts it.
function(marivane_add_test name)
  if(NOT MARIVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_LABELS)
    if(name MATCHES "^ui_")
      set(T_LABELS ui)
    elseif(name MATCHES "^bus_")
      set(T_LABELS bus)
    elseif(name MATCHES "^mapdata_")
      set(T_LABELS mapdata)
    else()
      set(T_LABELS unit)
    endif()
  endif()
  foreach(label IN LISTS T_LABELS)
    if(NOT label IN_LIST MARIVANE_TEST_LABELS)
      message(FATAL_ERROR "${name}: unknown test label ${label} (known: ${MARIVANE_TEST_LABELS})")
    endif()
  endforeach()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT ${MARIVANE_TEST_TIMEOUT})
  endif()
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/platform/testing/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set(sandbox ${CMAKE_BINARY_DIR}/test-sandbox/${name})
  target_compile_definitions(${name} PRIVATE
    MARIVANE_TEST_SANDBOX="${sandbox}"
    MARIVANE_SOURCE_DIR_PATH="${PROJECT_SOURCE_DIR}"
    MARIVANE_BUILD_DIR_PATH="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  string(REPLACE ";" "\\;" labels "${T_LABELS}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}" TIMEOUT ${T_TIMEOUT})
endfunction()

# marivane_add_benchmark(NAME SOURCES ... LIBS ...)
function(marivane_add_benchmark name)
  if(NOT MARIVANE_BENCH)
    return()
  endif()
  find_package(benchmark REQUIRED)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# marivane_add_fuzzer(NAME SOURCES ... LIBS ... [SEEDS dir])
# With clang and MARIVANE_LIBFUZZER=ON the target is a real libFuzzer binary.
# Otherwise it links a small driver that replays seeds and random mutations of
# them for a few seconds, so the ordinary test run exercises every reader.
option(MARIVANE_LIBFUZZER "Build fuzz targets with clang's libFuzzer" OFF)
if(MARIVANE_LIBFUZZER)
  # Instrument every library so the fuzzer sees coverage inside the readers.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
function(marivane_add_fuzzer name)
  cmake_parse_arguments(F "" "SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 5)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  if(MARIVANE_LIBFUZZER)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/FuzzDriver.cpp)
    if(MARIVANE_TESTS)
      set(sandbox ${CMAKE_BINARY_DIR}/test-sandbox/${name})
      add_test(NAME fuzz.${name} COMMAND ${name} --seconds ${F_SECONDS})
      file(MAKE_DIRECTORY ${sandbox}/config ${sandbox}/data ${sandbox}/run ${sandbox}/home)
      set_property(TEST fuzz.${name} PROPERTY LABELS fuzz)
      set_property(TEST fuzz.${name} PROPERTY ENVIRONMENT
        "XDG_CONFIG_HOME=${sandbox}/config" "XDG_DATA_HOME=${sandbox}/data" "XDG_RUNTIME_DIR=${sandbox}/run"
        "HOME=${sandbox}/home" "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()
