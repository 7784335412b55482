# Small helpers so that every subsystem folder declares its targets the same way.

# qrn_add_core_library(<name> SOURCES ... [DEPS ...])
# A Qt-free static library of src/core; includes are rooted at src/ ("core/comm/CModbusMaster.h").
function(qrn_add_core_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} Threads::Threads)
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

# qrn_add_gtest(<name> SOURCES ... [DEPS ...])
function(qrn_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(GTest REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QRN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QRN_BINARY_DIR="${PROJECT_BINARY_DIR}")
  include(GoogleTest)
  # Parameter values stay out of the test names: many are structs that print as raw bytes.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# qrn_add_bench(<name> SOURCES ... [DEPS ...])
function(qrn_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE
    QRN_SOURCE_DIR="${PROJECT_SOURCE_DIR}" QRN_BINARY_DIR="${PROJECT_BINARY_DIR}")
endfunction()

# qrn_add_fuzzer(<name> SOURCES ... [DEPS ...]); corpus seeds may live in fuzz/corpus/<name>/.
function(qrn_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_compile_definitions(${name} PRIVATE QRN_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  set_property(GLOBAL APPEND PROPERTY QRN_FUZZERS ${name})
endfunction()

# Adds every immediate subfolder of the current folder that has a CMakeLists.txt, in the given
# order first (dependencies before users), then any others alphabetically, then the LAST ones.
function(qrn_add_subfolders)
  cmake_parse_arguments(ARG "" "" "LAST" ${ARGN})
  set(done ${ARG_LAST})
  foreach(dir ${ARG_UNPARSED_ARGUMENTS})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
      list(APPEND done ${dir})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir ${children})
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir}
       AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt
       AND NOT dir IN_LIST done)
      add_subdirectory(${dir})
    endif()
  endforeach()
  foreach(dir ${ARG_LAST})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
