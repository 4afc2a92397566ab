# What `cmake --install` installs (GNUInstallDirs; the prefix defaults to
# /usr/local):
#   bin/ov                              the program
#   <libdir>/libovlayout.so.1           the layout library (with .so.1.0.0);
#                                       only ov loads it, so neither the
#                                       link for linking (.so) nor the
#                                       header is installed
#   share/orvanel/                      the program folder (config, images,
#                                       rooms, tables, help, fonts)
#   share/applications/orvanel.desktop  the desktop entry (opens .ove files)
#   share/mime/packages/orvanel.xml     the .ove file type
# The installed ov finds its program folder at ../share/orvanel beside its
# own folder, and the layout library through its run path ($ORIGIN/../lib).

include("${CMAKE_CURRENT_LIST_DIR}/AssembleProgramFolder.cmake")

set(OV_INSTALL_PROGRAM_FOLDER "${CMAKE_INSTALL_DATADIR}/orvanel")
file(RELATIVE_PATH _ov_rel "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${OV_INSTALL_PROGRAM_FOLDER}")
if(NOT _ov_rel STREQUAL "../share/orvanel")
  message(WARNING "ov looks for its program folder in ../share/orvanel beside ${CMAKE_INSTALL_BINDIR}; "
                  "it is installed in ${OV_INSTALL_PROGRAM_FOLDER}")
endif()

install(TARGETS ovlayout LIBRARY DESTINATION "${CMAKE_INSTALL_LIBDIR}" NAMELINK_SKIP)

if(TARGET ov)
  install(TARGETS ov RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
  foreach(dir IN LISTS OV_PROGRAM_FOLDER_PARTS)
    if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}")
      install(DIRECTORY "${CMAKE_SOURCE_DIR}/${dir}" DESTINATION "${OV_INSTALL_PROGRAM_FOLDER}")
    endif()
  endforeach()
  install(FILES "${CMAKE_SOURCE_DIR}/desktop/orvanel.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  install(FILES "${CMAKE_SOURCE_DIR}/desktop/orvanel-mime.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/mime/packages"
          RENAME orvanel.xml)
endif()
