# Writes the page: its template with the style and the loader put in, and
# before the loader the program's facts and the sizes of the files it
# loads, as shipped; the program's files it asks for first; its title and
# description say what RUNA is.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/about.cmake)
file(READ ${STYLE} RUNA_STYLE)
string(STRIP "${RUNA_STYLE}" RUNA_STYLE)
file(READ ${BOOT} RUNA_BOOT)
string(STRIP "${RUNA_BOOT}" RUNA_BOOT)
file(READ ${FACTS} RUNA_FACTS)
string(STRIP "${RUNA_FACTS}" RUNA_FACTS)
set(RUNA_SHIPPED "{")
foreach(f ${SHIPPED})
  file(SIZE ${SITE}/${f} size)
  if(NOT RUNA_SHIPPED STREQUAL "{")
    string(APPEND RUNA_SHIPPED ",")
  endif()
  string(APPEND RUNA_SHIPPED "\"${f}\":${size}")
endforeach()
string(APPEND RUNA_SHIPPED "}")
# The program's files, which the page asks for with its first bytes: the
# loading line and the script that asks for them come in the page's first
# packet, the page's style after them (the line has the few rules of its
# own in the head).
list(JOIN PROGRAM_FILES "','" RUNA_PROGRAM_FILES)
set(RUNA_PROGRAM_FILES "['${RUNA_PROGRAM_FILES}']")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
