# Inputs that the build makes for itself.

# The 8 x 8 CP866 font of the graphics screen, taken from the Linux console
# fonts of console-setup-linux; no font data is kept in the sources.
find_package(ZLIB REQUIRED)
# FullCyrSlav: the Uni fonts draw Г, П and Ф as box pieces and the double
# box lines as single ones.
# -DRUNA_CONSOLE_FONT=... takes another copy of it.
set(RUNA_CONSOLE_FONT_NAME FullCyrSlav-VGA8.psf.gz)
find_file(RUNA_CONSOLE_FONT ${RUNA_CONSOLE_FONT_NAME}
  PATHS /usr/share/consolefonts /usr/share/kbd/consolefonts /usr/lib/kbd/consolefonts
  NO_DEFAULT_PATH
  DOC "The 8 x 8 console font (${RUNA_CONSOLE_FONT_NAME}) the graphics font is made from")
if(NOT EXISTS "${RUNA_CONSOLE_FONT}")
  message(FATAL_ERROR "The console font ${RUNA_CONSOLE_FONT_NAME} is not at RUNA_CONSOLE_FONT "
    "(${RUNA_CONSOLE_FONT}): install the Debian package console-setup-linux (make deps-run) "
    "or set RUNA_CONSOLE_FONT to a copy of the font.")
endif()

add_executable(runa_fontgen ${CMAKE_SOURCE_DIR}/tools/fontgen/fontgen.cpp
  ${CMAKE_SOURCE_DIR}/pc/cp866.cpp)
target_include_directories(runa_fontgen PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(runa_fontgen PRIVATE ZLIB::ZLIB)

set(RUNA_FONT_HEADER ${CMAKE_BINARY_DIR}/generated/cp866_font.h)
add_custom_command(OUTPUT ${RUNA_FONT_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND runa_fontgen ${RUNA_CONSOLE_FONT} ${RUNA_FONT_HEADER}
  DEPENDS runa_fontgen ${RUNA_CONSOLE_FONT}
  COMMENT "Generating the 8 x 8 CP866 font from ${RUNA_CONSOLE_FONT_NAME}"
  VERBATIM)
add_custom_target(runa_font DEPENDS ${RUNA_FONT_HEADER})
add_dependencies(runa_pc runa_font)

# The 8 x 16 CP866 font of the text screen drawn as pixels (the web page),
# from the console font of the same family beside the 8 x 8 one. Made only
# when something asks for it: the web page's parts and their tests.
get_filename_component(RUNA_CONSOLE_FONT_DIR ${RUNA_CONSOLE_FONT} DIRECTORY)
set(RUNA_CONSOLE_FONT16 ${RUNA_CONSOLE_FONT_DIR}/FullCyrSlav-VGA16.psf.gz)
set(RUNA_FONT16_HEADER ${CMAKE_BINARY_DIR}/generated/cp866_font16.h)
add_custom_command(OUTPUT ${RUNA_FONT16_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND runa_fontgen ${RUNA_CONSOLE_FONT16} ${RUNA_FONT16_HEADER} 16
  DEPENDS runa_fontgen ${RUNA_CONSOLE_FONT16}
  COMMENT "Generating the 8 x 16 CP866 font from FullCyrSlav-VGA16.psf.gz"
  VERBATIM)
add_custom_target(runa_font16 DEPENDS ${RUNA_FONT16_HEADER})
