# runabench-images: the farewell as sixel and kitty images beside the block
# characters, per frame, made in-process and through a scripted terminal.
pkg_check_modules(SIXEL REQUIRED IMPORTED_TARGET libsixel)
find_package(ZLIB REQUIRED)
add_executable(runabench-images ${CMAKE_CURRENT_LIST_DIR}/images.cpp ${CMAKE_SOURCE_DIR}/tests/e2e/harness.cpp
               ${CMAKE_SOURCE_DIR}/tests/e2e/image_terminal.cpp)
target_include_directories(runabench-images PRIVATE ${CMAKE_SOURCE_DIR}/tests/e2e)
target_compile_definitions(runabench-images PRIVATE RUNA_BINARY="$<TARGET_FILE:runa>"
                           RUNA_DATA_DIR="${CMAKE_BINARY_DIR}/run")
target_link_libraries(runabench-images PRIVATE runa_program runa_terminal PkgConfig::VTERM PkgConfig::SIXEL
                      ZLIB::ZLIB util)
add_dependencies(runabench-images runa datafiles)
