# Shared build settings, applied per target rather than through global flags.

set(RIZUDA_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)

# Warnings as errors and, when asked, the sanitizers, for one of our own targets.
function(rizuda_target_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  if(RIZUDA_SANITIZE)
    target_compile_options(${target} PRIVATE ${RIZUDA_SANITIZER_FLAGS})
    target_link_options(${target} PRIVATE ${RIZUDA_SANITIZER_FLAGS})
  endif()
endfunction()

# rizuda_add_library(name SOURCES a.cpp ... [LIBS dep ...])
# Sources are relative to the calling folder; headers are included as "module/file.h".
function(rizuda_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  rizuda_target_settings(${name})
  if(RIZUDA_SANITIZE)
    target_link_options(${name} INTERFACE ${RIZUDA_SANITIZER_FLAGS})
  endif()
endfunction()

# rizuda_add_executable(name SOURCES a.cpp ... [LIBS dep ...])
function(rizuda_add_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  rizuda_target_settings(${name})
endfunction()

# rizuda_add_test(name SOURCES a.cpp ... [LIBS dep ...] [LABELS l ...] [TIMEOUT s])
# One GoogleTest executable registered with CTest as one test.
function(rizuda_add_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  find_package(GTest REQUIRED)
  rizuda_add_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    RIZUDA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    RIZUDA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  if(ARG_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
  endif()
endfunction()
