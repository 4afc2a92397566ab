# Writes the program's version header at build time. The build number is the
# number of commits of the source tree (0 outside a git clone). The header is
# rewritten only when its content changes, so nothing recompiles needlessly.
# Input: SRC (source tree), OUT (header path), VERSION (major.minor.release).

set(build 0)
find_program(GIT git)
if(GIT AND EXISTS "${SRC}/.git")
  execute_process(COMMAND "${GIT}" -C "${SRC}" rev-list --count HEAD
                  OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND count MATCHES "^[0-9]+$")
    set(build ${count})
  endif()
endif()
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 release)

set(text "// Generated at build time by cmake/GenerateVersion.cmake; do not edit.
#pragma once
#define OV_VERSION_MAJOR ${major}
#define OV_VERSION_MINOR ${minor}
#define OV_VERSION_RELEASE ${release}
#define OV_VERSION_BUILD ${build}
#define OV_FILE_VERSION \"${major}.${minor}.${release}.${build}\"
#define OV_PRODUCT_VERSION \"${major}.${minor}.${release}\"
")
if(EXISTS "${OUT}")
  file(READ "${OUT}" old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUT}" "${text}")
endif()
