# Helpers shared by every folder of the project.

# marovane_library(<short-name> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
# Builds every .cpp/.h/.ui/.qrc file of the calling folder (not its sub-folders) into
# marovane_<short-name>, with the alias marovane::<short-name>. Include paths are relative to src/.
function(marovane_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
    ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  add_library(marovane_${name} STATIC ${sources})
  add_library(marovane::${name} ALIAS marovane_${name})
  target_include_directories(marovane_${name} PUBLIC ${MAROVANE_ROOT}/src)
  target_link_libraries(marovane_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  marovane_warnings(marovane_${name})
endfunction()

# Warnings are errors in our own code; Qt's and FFmpeg's headers come in as system headers and
# are not checked.
function(marovane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MAROVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(MAROVANE_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -g)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  endif()
endfunction()

# marovane_test(<name> LIBS <targets...> [SOURCES <extra files>])
# One Qt Test executable tests/<folder>/<name>.cpp, registered with CTest, run on the offscreen
# platform with a fixed locale and time zone and its own data folder.
function(marovane_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${MAROVANE_ROOT}/tests)
  target_compile_definitions(${name} PRIVATE
    MAROVANE_TEST_DATA="${MAROVANE_ROOT}/tests/data"
    MAROVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  marovane_warnings(${name})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8;LC_ALL=C.UTF-8;XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/xdg-runtime")
  if(MAROVANE_TSAN)
    # Qt, FFmpeg and glib are not built with the sanitizer: their inner races are suppressed.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${MAROVANE_ROOT}/tests/tsan.supp")
  endif()
endfunction()

# marovane_bench(<name> LIBS <targets...>): a benchmark executable; not a test.
function(marovane_bench name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${MAROVANE_ROOT}/bench)
  marovane_warnings(${name})
endfunction()

# Adds every sub-folder of the calling folder that has a CMakeLists.txt.
function(marovane_add_subfolders)
  file(GLOB children LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(IS_DIRECTORY ${child} AND EXISTS ${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()
