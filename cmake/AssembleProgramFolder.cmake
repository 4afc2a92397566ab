# The shipped folders of the repository that make up the program folder.
set(OV_PROGRAM_FOLDER_PARTS config images rooms tables help fonts)

# Run as a script (-DSRC=<repository> -DDST=<folder>), copies them beside the
# built executable; OvInstall.cmake installs the same folders.
if(CMAKE_SCRIPT_MODE_FILE)
  foreach(dir IN LISTS OV_PROGRAM_FOLDER_PARTS)
    if(EXISTS "${SRC}/${dir}")
      file(COPY "${SRC}/${dir}" DESTINATION "${DST}")
    endif()
  endforeach()
endif()
