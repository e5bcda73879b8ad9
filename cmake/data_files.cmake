# The data files' names, read from their one definition (texts/dataformat.h)
# for what the build writes, installs and ships before any of the program
# runs: RUNA_DATA_NAMES, all three, and RUNA_TEXT_NAMES, those of text
# records.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../texts/dataformat.h definitions
     REGEX "^inline constexpr std::string_view k(Index|Lecture|Help)File = \"[^\"]+\";$")
foreach(kind Index Lecture Help)
  set(name "")
  foreach(line ${definitions})
    if(line MATCHES "k${kind}File = \"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(name STREQUAL "")
    message(FATAL_ERROR "texts/dataformat.h defines no k${kind}File")
  endif()
  set(RUNA_${kind}_FILE ${name})
endforeach()
set(RUNA_DATA_NAMES ${RUNA_Index_FILE} ${RUNA_Lecture_FILE} ${RUNA_Help_FILE})
set(RUNA_TEXT_NAMES ${RUNA_Lecture_FILE} ${RUNA_Help_FILE})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../texts/dataformat.h)
