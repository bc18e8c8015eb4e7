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

# The folders a library sees: its own and those of the tarvos_ libraries it links, directly or
# through them. Each library gets an include root of its own in the build folder that holds a link
# to each of these folders and nothing else, so "#include "<folder>/..."" of a folder above it does
# not compile. The global property TARVOS_SEES_<folder> keeps the list for the libraries above and
# for the layering check (tests/CMakeLists.txt).
function(tarvos_include_root folder target)
  set(sees ${folder})
  foreach(dep ${ARGN})
    if(dep MATCHES "^tarvos_(.+)$")
      get_property(depSees GLOBAL PROPERTY TARVOS_SEES_${CMAKE_MATCH_1})
      if(NOT depSees)
        message(FATAL_ERROR "tarvos_${folder} links ${dep}, which is not built before it")
      endif()
      list(APPEND sees ${depSees})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set_property(GLOBAL PROPERTY TARVOS_SEES_${folder} ${sees})
  set_property(GLOBAL APPEND PROPERTY TARVOS_LIBRARY_FOLDERS ${folder})

  set(root ${CMAKE_BINARY_DIR}/include/${folder})
  file(GLOB old_links ${root}/*)
  if(old_links)
    file(REMOVE ${old_links})
  endif()
  file(MAKE_DIRECTORY ${root})
  foreach(seen ${sees})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${seen} ${root}/${seen} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The moc/uic step of a target runs again when its list of sources changed. A form or source file
# that arrives in a folder (found by the CONFIGURE_DEPENDS glob) is otherwise not seen by an existing
# build folder, and the include of its generated header fails: the step's stamp is removed here, at
# the configure run the new file causes.
function(tarvos_autogen_follows_sources target)
  string(SHA1 sources_hash "${ARGN}")
  set(record ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen_sources.sha1)
  set(recorded "")
  if(EXISTS ${record})
    file(READ ${record} recorded)
  endif()
  if(NOT recorded STREQUAL sources_hash)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    file(WRITE ${record} "${sources_hash}")
  endif()
endfunction()

# tarvos_library(<folder> [WIDGETS] DEPS <libs...>)
# One static library per source folder, named tarvos_<folder>; its sources are the folder's files.
# It sees only its own folder and the folders of the tarvos_ libraries in DEPS (tarvos_include_root).
function(tarvos_library folder)
  cmake_parse_arguments(ARG "WIDGETS" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  set(target tarvos_${folder})
  add_library(${target} STATIC ${sources})
  tarvos_include_root(${folder} ${target} ${ARG_DEPS})
  target_compile_options(${target} PRIVATE ${TARVOS_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  tarvos_autogen_follows_sources(${target} ${sources})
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
  tarvos_autogen_follows_sources(${target} ${sources})
  target_compile_definitions(${target} PRIVATE
    TARVOS_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
    TARVOS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    TARVOS_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${target}
    TEST_PREFIX "${folder}."
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${folder} ENVIRONMENT "${TARVOS_TEST_ENV}")
endfunction()
