# Helpers shared by every module's tests, benchmarks and fuzz targets.
if(MARIVANE_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# marivane_add_test(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2)
# One gtest executable; every case becomes a CTest test. Its main points the
# settings, data and temporary folders and HOME at a private sandbox, so no
# test touches the real user's, whether ctest or a person starts it.
function(marivane_add_test name)
  if(NOT MARIVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${PROJECT_SOURCE_DIR}/platform/testing/TestMain.cpp)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  set(sandbox ${CMAKE_BINARY_DIR}/test-sandbox/${name})
  target_compile_definitions(${name} PRIVATE
    MARIVANE_TEST_SANDBOX="${sandbox}"
    MARIVANE_SOURCE_DIR_PATH="${PROJECT_SOURCE_DIR}"
    MARIVANE_BUILD_DIR_PATH="${CMAKE_BINARY_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} DISCOVERY_TIMEOUT 60)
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
