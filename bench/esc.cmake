# runabench-esc: whether the rest of a key's sequence comes with its Esc,
# through a pseudo-terminal, tmux, screen and ssh over a slow link (the
# Debian packages tmux, screen and openssh-server; a way whose programs
# are missing is reported and passed over).
find_package(Threads REQUIRED)
add_executable(runabench-esc ${CMAKE_CURRENT_LIST_DIR}/esc_arrival.cpp)
target_link_libraries(runabench-esc PRIVATE runa_terminal util Threads::Threads)
