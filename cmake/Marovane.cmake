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

# Warnings, and the sanitizer of a sanitizer build, for every target of ours (libraries, tests,
# benchmarks, the editor). Warnings are errors in our own code; Qt's and FFmpeg's headers come in
# as system headers and are not checked. Undefined behaviour and out-of-range float-to-integer conversions stop
# the program at the first finding, like an address error does.
set(MAROVANE_ASAN_FLAGS -fsanitize=address,undefined,float-cast-overflow
  -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
function(marovane_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(MAROVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(MAROVANE_TSAN)
    target_compile_options(${target} PRIVATE -fsanitize=thread -g)
    target_link_options(${target} PRIVATE -fsanitize=thread)
  elseif(MAROVANE_ASAN)
    target_compile_options(${target} PRIVATE ${MAROVANE_ASAN_FLAGS} -g)
    target_link_options(${target} PRIVATE ${MAROVANE_ASAN_FLAGS})
  endif()
endfunction()

# marovane_test(<name> LIBS <targets...> [SOURCES <extra files>] [TIMEOUT <s>] [ASAN_FULL_STACKS])
# One Qt Test executable tests/<folder>/<name>.cpp, registered with CTest, run on the offscreen
# platform with a fixed locale and time zone. It runs through tests/run-test.sh: a home, XDG
# folders and a temporary folder of its own, removed when it ends, so that the suite leaves the
# user's home and temporary folder as it found them; a test added with this function gets them
# too. TIMEOUT is in seconds for the plain build; a sanitizer build multiplies it by
# MAROVANE_TEST_TIMEOUT_FACTOR.
# ASAN_FULL_STACKS: the AddressSanitizer build records every allocation's whole stack, through
# the system libraries that have no frame pointers (several times slower), so that a leak
# suppression naming a function inside them can match.
if(MAROVANE_TSAN)
  set(MAROVANE_TEST_TIMEOUT_FACTOR 5)
elseif(MAROVANE_ASAN)
  set(MAROVANE_TEST_TIMEOUT_FACTOR 3)
else()
  set(MAROVANE_TEST_TIMEOUT_FACTOR 1)
endif()
function(marovane_test name)
  cmake_parse_arguments(ARG "ASAN_FULL_STACKS" "TIMEOUT" "LIBS;SOURCES" ${ARGN})
  add_executable(${name} ${name}.cpp ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${MAROVANE_ROOT}/tests)
  target_compile_definitions(${name} PRIVATE
    MAROVANE_TEST_DATA="${MAROVANE_ROOT}/tests/data"
    MAROVANE_BUILD_DIR="${CMAKE_BINARY_DIR}")
  marovane_warnings(${name})
  add_test(NAME ${name} COMMAND ${MAROVANE_ROOT}/tests/run-test.sh $<TARGET_FILE:${name}>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${MAROVANE_TEST_TIMEOUT_FACTOR}")
  set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TZ=UTC;LANG=C.UTF-8;LC_ALL=C.UTF-8")
  if(MAROVANE_TSAN)
    # Qt, FFmpeg and glib are not built with the sanitizer: what they do among their own threads
    # is not tracked (ignore_noninstrumented_modules), while every access of our code is; see the
    # head of tests/tsan.supp. report_signal_unsafe=0: Qt Test's crash handler calls functions
    # that are not async-signal-safe, which is not ours to report.
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${MAROVANE_ROOT}/tests/tsan.supp:ignore_noninstrumented_modules=1:report_signal_unsafe=0:history_size=4:second_deadlock_stack=1")
  elseif(MAROVANE_ASAN)
    # Stop at the first finding with a stack; leaks are checked at exit. Leaks inside the
    # uninstrumented system libraries are suppressed by function in tests/lsan.supp.
    set(asan_options detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1)
    string(APPEND asan_options :check_initialization_order=1:strict_init_order=1)
    if(ARG_ASAN_FULL_STACKS)
      string(APPEND asan_options :fast_unwind_on_malloc=0)
    endif()
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT
      "ASAN_OPTIONS=${asan_options}"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${MAROVANE_ROOT}/tests/lsan.supp:print_suppressions=0")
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
