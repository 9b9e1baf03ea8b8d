# One library target per source folder; a folder links only to the layers below it.
function(varnok_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A layer that has no code yet still links, so the layers above it can be built.
    set(_stub ${CMAKE_CURRENT_BINARY_DIR}/empty_layer.cpp)
    file(WRITE ${_stub} "// This layer has no code yet.\n")
    set(_sources ${_stub})
  endif()
  add_library(varnok_${name} STATIC ${_sources})
  target_include_directories(varnok_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_compile_options(varnok_${name} PRIVATE -Wall -Wextra -Wpedantic)
  target_compile_definitions(varnok_${name} PUBLIC VARNOK_RESOURCE_DIR="${VARNOK_RESOURCE_DIR}")
  if(ARG_DEPENDS)
    target_link_libraries(varnok_${name} PUBLIC ${ARG_DEPENDS})
  endif()
  if(ARG_PRIVATE_DEPENDS)
    target_link_libraries(varnok_${name} PRIVATE ${ARG_PRIVATE_DEPENDS})
  endif()
endfunction()

# tests/<folder>/*.cpp become one test program per folder.
function(varnok_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${name}/*.cpp)
  if(NOT _sources)
    return()
  endif()
  add_executable(test_${name} ${_sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
  # Helpers every test folder shares (tests/support).
  target_include_directories(test_${name} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_definitions(test_${name} PRIVATE
    VARNOK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VARNOK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "VARNOK_RESOURCE_DIR=${VARNOK_RESOURCE_DIR}")
endfunction()
