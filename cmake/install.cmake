# What an installed RUNA is: the launcher and the data tool as commands, the
# program beside its own libexec folder, the texts, the manual pages in
# English and Russian, the desktop entry, its icon and the AppStream record.
include(GNUInstallDirs)

set(RUNA_APP_ID example.c_seed_8dfb33e3.runa)

install(TARGETS runa DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/runa)
install(TARGETS runadata DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${DATA_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/runa)

# The launcher finds the program and the texts from where it is itself, so
# that an installed tree can be moved (or installed with --prefix) whole.
file(RELATIVE_PATH RUNA_BIN_TO_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR}/runa/runa)
file(RELATIVE_PATH RUNA_BIN_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/runa)
list(JOIN RUNA_DATA_NAMES " " RUNA_DATA_WORDS)
configure_file(scripts/runa-launcher.in ${CMAKE_BINARY_DIR}/runa-launcher @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/runa-launcher DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME runa)

# The manual pages name the installed texts, whose folder is known only
# when the prefix is (`cmake --install --prefix` may give another than the
# one configured): the pages get everything else now, that folder at
# install time.
set(RUNA_DATA_PATH "@RUNA_DATA_PATH@")
foreach(page runa.1 runadata.1 ru/runa.1 ru/runadata.1)
  configure_file(docs/${page}.in ${CMAKE_BINARY_DIR}/man/${page}.in @ONLY)
endforeach()
unset(RUNA_DATA_PATH)
configure_file(cmake/install_man.cmake.in ${CMAKE_BINARY_DIR}/install_man.cmake @ONLY)
install(SCRIPT ${CMAKE_BINARY_DIR}/install_man.cmake)

configure_file(desktop/runa.desktop.in ${CMAKE_BINARY_DIR}/desktop/runa.desktop @ONLY)
configure_file(desktop/metainfo.xml.in ${CMAKE_BINARY_DIR}/desktop/${RUNA_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/desktop/runa.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/desktop/${RUNA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The icon: the opening picture's four discs, cut out of the screen the
# program draws on the headless host.
add_executable(runa_icon ${CMAKE_SOURCE_DIR}/tools/icon/icon.cpp)
target_link_libraries(runa_icon PRIVATE runa_program runa_png)
set(RUNA_ICON_SIZES 16 22 24 32 48 64 128 256)
set(RUNA_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(RUNA_ICONS ${RUNA_ICON_DIR}/runa.svg)
foreach(size ${RUNA_ICON_SIZES})
  list(APPEND RUNA_ICONS ${RUNA_ICON_DIR}/${size}x${size}/runa.png)
endforeach()
add_custom_command(OUTPUT ${RUNA_ICONS}
  COMMAND runa_icon ${RUNA_ICON_DIR} ${RUNA_ICON_SIZES}
  DEPENDS runa_icon
  COMMENT "Drawing the icon from the opening picture"
  VERBATIM)
add_custom_target(icons ALL DEPENDS ${RUNA_ICONS})
install(FILES ${RUNA_ICON_DIR}/runa.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size ${RUNA_ICON_SIZES})
  install(FILES ${RUNA_ICON_DIR}/${size}x${size}/runa.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
