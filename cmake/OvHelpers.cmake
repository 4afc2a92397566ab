# Helpers shared by the CMake files of the tree. Sources are gathered by
# folder so that adding a file never means editing a shared list.

# ov_glob_sources(<out-var> <dir> [RECURSE]): the .cpp/.c files of a folder.
function(ov_glob_sources out dir)
  cmake_parse_arguments(A "RECURSE" "" "" ${ARGN})
  if(A_RECURSE)
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  else()
    file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.c")
  endif()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# ov_static_library(<name> DIR <dir> [RECURSE] [LIBS <libs>...] [INCLUDES <dirs>...])
# A static library of every source in DIR. A folder without sources yet still
# yields an (empty) archive, so dependants can name it before it has code.
function(ov_static_library name)
  cmake_parse_arguments(A "RECURSE" "DIR" "LIBS;INCLUDES" ${ARGN})
  if(A_RECURSE)
    ov_glob_sources(srcs "${A_DIR}" RECURSE)
  else()
    ov_glob_sources(srcs "${A_DIR}")
  endif()
  if(NOT srcs)
    set(srcs "${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp")
    if(NOT EXISTS "${srcs}")
      file(WRITE "${srcs}" "// ${name} has no sources yet.\n")
    endif()
  endif()
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  target_include_directories(${name} PUBLIC ${A_INCLUDES})
endfunction()

# ov_add_gtest(<name> SOURCES_DIR <dir> LIBS <libs>... [GUI] [QT_MAIN] [LABELS <l>...] [RESOURCE_LOCK <name>])
# One GoogleTest executable of every source in a test folder. GUI tests get
# the label "gui" and run on Qt's offscreen platform; all others get "nongui"
# (the sanitizer build runs those). With QT_MAIN the test's main() makes the
# Qt application object first (tests/support/qtmain): a QApplication for GUI
# tests, a QGuiApplication for the others.
function(ov_add_gtest name)
  cmake_parse_arguments(A "GUI;QT_MAIN" "SOURCES_DIR;RESOURCE_LOCK" "LIBS;LABELS" ${ARGN})
  if(A_GUI AND NOT OV_GUI_TESTS)
    return()
  endif()
  ov_glob_sources(srcs "${A_SOURCES_DIR}" RECURSE)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  if(A_QT_MAIN AND A_GUI)
    set(main ov_qt_test_main_widgets)
  elseif(A_QT_MAIN)
    set(main ov_qt_test_main)
  else()
    set(main GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gmock ${main})
  # Tests include the shared helpers of tests/support as "support/<file>.h".
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_compile_definitions(${name} PRIVATE
    OV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    OV_BINARY_DIR="${CMAKE_BINARY_DIR}"
    OV_BIN_DIR="${OV_BIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(OV_UNITY_TESTS)
    # The files of a test folder compile as one unit: the headers they all
    # include (GoogleTest, Qt, the code under test) are read once.
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 0)
    # GCC reads each .cpp of a unity unit as if it were a header, so a test
    # fixture in an anonymous namespace draws -Wsubobject-linkage; it means
    # nothing here.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
    endif()
  endif()
  if(A_GUI)
    set(labels gui ${A_LABELS})
  else()
    set(labels nongui ${A_LABELS})
  endif()
  set(env "QT_QPA_PLATFORM=offscreen")
  # RESOURCE_LOCK: tests that share something outside (a printer queue and
  # its output folder) never run at the same time.
  set(lock)
  if(A_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK "${A_RESOURCE_LOCK}")
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    PROPERTIES LABELS "${labels}" ENVIRONMENT "${env}" TIMEOUT 600 ${lock})
endfunction()

# ov_add_subdirectories(): adds every direct subfolder that has a CMakeLists.txt.
macro(ov_add_subdirectories)
  file(GLOB _ov_children LIST_DIRECTORIES true CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt")
  list(SORT _ov_children)
  foreach(_ov_child IN LISTS _ov_children)
    get_filename_component(_ov_dir "${_ov_child}" DIRECTORY)
    add_subdirectory("${_ov_dir}")
  endforeach()
endmacro()

# ov_add_fuzzer(<name> SOURCES <files>... [LIBS <libs>...] [INCLUDES <dirs>...])
# A libFuzzer target, made only when the compiler supports -fsanitize=fuzzer
# and never part of the default build (`cmake --build ... --target <name>`).
# SOURCES: the target's own file first, then the parser's sources, compiled
# again so that they are instrumented; LIBS hold everything the target's
# file needs.
#
# With any compiler it also makes <name>_replay from the target's own file,
# LIBS and a small main (tests/fuzzreplay/fuzzreplay.cpp) that feeds every
# file of the `corpus` folder beside the target's file to the target: the
# test <name>.corpus (label nongui, so the sanitizer build replays it too).
# The corpus holds the seeds and every input that ever found a fault.
# scripts/fuzz.sh runs every target for a set time; it reads the list of
# targets that configuring writes into fuzz_targets.txt of the build folder.
file(WRITE "${CMAKE_BINARY_DIR}/fuzz_targets.txt" "")
function(ov_add_fuzzer name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  list(GET A_SOURCES 0 target_source)
  get_filename_component(target_dir "${target_source}" DIRECTORY)
  set(corpus "${target_dir}/corpus")
  file(APPEND "${CMAKE_BINARY_DIR}/fuzz_targets.txt" "${name} ${corpus}\n")

  if(BUILD_TESTING)
    add_executable(${name}_replay "${target_source}" "${CMAKE_SOURCE_DIR}/tests/fuzzreplay/fuzzreplay.cpp")
    target_include_directories(${name}_replay PRIVATE ${A_INCLUDES})
    target_link_libraries(${name}_replay PRIVATE ${A_LIBS})
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    add_test(NAME ${name}.corpus COMMAND ${name}_replay "${corpus}" WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
    set_tests_properties(${name}.corpus PROPERTIES LABELS nongui ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 600)
  endif()

  if(NOT DEFINED OV_HAVE_LIBFUZZER)
    include(CheckCXXSourceCompiles)
    set(CMAKE_REQUIRED_FLAGS "-fsanitize=fuzzer")
    check_cxx_source_compiles(
      "extern \"C\" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }"
      OV_HAVE_LIBFUZZER)
    unset(CMAKE_REQUIRED_FLAGS)
  endif()
  if(NOT OV_HAVE_LIBFUZZER)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${A_INCLUDES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  # Undefined behaviour stops the run as a crash does: a finding, not a line in the log.
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
endfunction()
