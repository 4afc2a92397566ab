# Copies the shipped folders of the repository beside the built executable.
foreach(dir config images rooms tables help fonts)
  if(EXISTS "${SRC}/${dir}")
    file(COPY "${SRC}/${dir}" DESTINATION "${DST}")
  endif()
endforeach()
