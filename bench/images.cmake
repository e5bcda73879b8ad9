# runabench-images: the farewell as sixel and kitty images beside the block
# characters, per frame, made in-process and through a scripted terminal.
add_executable(runabench-images ${CMAKE_CURRENT_LIST_DIR}/images.cpp)
target_link_libraries(runabench-images PRIVATE runa_test_support)
add_dependencies(runabench-images runa datafiles)
