# Images of the graphics screen in the terminal: kitty frames are
# zlib-compressed.
find_package(ZLIB REQUIRED)
target_link_libraries(runa_terminal PUBLIC ZLIB::ZLIB)
