# ov_odr_check(<folder>): the check of OV_ODR_CHECK (see CMakeLists.txt) over
# every static library that <folder> defines.
#
# The libraries compile with -flto -ffat-lto-objects: each object holds its
# machine code, which every ordinary link uses (CMakeLists.txt links with
# -fno-lto), and GCC's intermediate code.
# The target ov_odr_check links the intermediate code of every object of
# those libraries into one relocatable object (-r -flinker-output=rel): GCC
# merges the types of all files as it does for a link-time optimised program
# and reports a class, struct or enum of one name defined differently in two
# files (-Wodr), or one function or variable declared with two types
# (-Wlto-type-mismatch), but makes no code, so the check takes seconds.
function(ov_odr_check folder)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    message(FATAL_ERROR "OV_ODR_CHECK needs GCC (it uses GCC's link-time type merging)")
  endif()
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  set(libraries)
  set(archives)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      target_compile_options(${t} PRIVATE -flto -ffat-lto-objects)
      list(APPEND libraries ${t})
      list(APPEND archives "$<TARGET_FILE:${t}>")
    endif()
  endforeach()
  set(output "${CMAKE_BINARY_DIR}/ov_odr_check.o")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_CXX_COMPILER}" -flto -r -flinker-output=rel -nostdlib -Wodr -Werror=odr
            -Wlto-type-mismatch -Werror=lto-type-mismatch -o "${output}" -Wl,--whole-archive ${archives}
            -Wl,--no-whole-archive
    DEPENDS ${libraries}
    COMMENT "Checking the program for classes and enums defined twice"
    VERBATIM)
  add_custom_target(ov_odr_check ALL DEPENDS "${output}")
endfunction()
