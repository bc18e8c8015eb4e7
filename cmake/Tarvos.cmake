# Shared build settings and helpers of every folder.

set(TARVOS_WARNINGS -Wall -Wextra)

if(TARVOS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TARVOS_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tarvos_library(<folder> [WIDGETS] DEPS <libs...>)
# One static library per source folder, named tarvos_<folder>; its sources are the folder's files.
function(tarvos_library folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  set(target tarvos_${folder})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${target} PRIVATE ${TARVOS_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  if(ARG_WIDGETS)
    set_target_properties(${target} PROPERTIES AUTOUIC ON
      AUTOUIC_SEARCH_PATHS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
endfunction()

# tarvos_test(<folder> [WIDGETS] LIBS <libs...>)
# One test program per test folder, built from every *_test.cpp in it; each test is one ctest entry
# named <folder>.<Suite>.<Test>.
function(tarvos_test folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    return()
  endif()
  set(target ${folder}_tests)
  add_executable(${target} ${sources})
  target_compile_options(${target} PRIVATE ${TARVOS_WARNINGS})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  if(ARG_WIDGETS)
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tarvos_test_support_qt)
  else()
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} tarvos_test_support)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_compile_definitions(${target} PRIVATE
    TARVOS_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARVOS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVOS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target}
    TEST_PREFIX "${folder}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder} ENVIRONMENT "${TARVOS_TEST_ENV}")
endfunction()
