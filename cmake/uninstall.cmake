# cmake -DRUNA_BUILD=TREE -DRUNA_PREFIX=PREFIX -P uninstall.cmake: takes away
# what `cmake --install TREE --prefix PREFIX` puts under PREFIX. The list is
# that install's own, made again into a scratch folder, so that it holds
# for any prefix, whatever was installed last; the folders of RUNA's own
# (libexec/runa, share/runa) go too once they are empty, shared ones stay.
cmake_minimum_required(VERSION 3.25)
foreach(var RUNA_BUILD RUNA_PREFIX)
  if(NOT IS_ABSOLUTE "${${var}}")
    message(FATAL_ERROR "${var} must be an absolute path")
  endif()
endforeach()
# The scratch folder lies outside the build tree, which an uninstall (as
# root, say) should not change.
set(temp "$ENV{TMPDIR}")
if(NOT temp)
  set(temp /tmp)
endif()
string(RANDOM LENGTH 12 tag)
set(scratch "${temp}/runa-uninstall-${tag}")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${scratch}"
                        ${CMAKE_COMMAND} --install "${RUNA_BUILD}" --prefix "${RUNA_PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE_RECURSE "${scratch}")
  message(FATAL_ERROR "cannot tell what an install under ${RUNA_PREFIX} holds")
endif()
file(GLOB_RECURSE staged LIST_DIRECTORIES false RELATIVE "${scratch}${RUNA_PREFIX}" "${scratch}${RUNA_PREFIX}/*")
file(GLOB_RECURSE folders LIST_DIRECTORIES true RELATIVE "${scratch}${RUNA_PREFIX}" "${scratch}${RUNA_PREFIX}/*")
file(REMOVE_RECURSE "${scratch}")
set(removed 0)
foreach(f ${staged})
  if(EXISTS "${RUNA_PREFIX}/${f}" OR IS_SYMLINK "${RUNA_PREFIX}/${f}")
    file(REMOVE "${RUNA_PREFIX}/${f}")
    if(EXISTS "${RUNA_PREFIX}/${f}" OR IS_SYMLINK "${RUNA_PREFIX}/${f}")
      message(FATAL_ERROR "cannot remove ${RUNA_PREFIX}/${f}")
    endif()
    math(EXPR removed "${removed} + 1")
  endif()
endforeach()
foreach(d ${folders})
  get_filename_component(name "${d}" NAME)
  if(name STREQUAL "runa" AND IS_DIRECTORY "${RUNA_PREFIX}/${d}")
    # rmdir takes only an empty folder: anything else there is kept.
    execute_process(COMMAND rmdir "${RUNA_PREFIX}/${d}" RESULT_VARIABLE kept ERROR_QUIET)
    if(NOT kept EQUAL 0)
      message(STATUS "kept ${RUNA_PREFIX}/${d}: it holds files that were not installed")
    endif()
  endif()
endforeach()
list(LENGTH staged total)
message(STATUS "removed ${removed} of RUNA's ${total} installed files from ${RUNA_PREFIX}")
