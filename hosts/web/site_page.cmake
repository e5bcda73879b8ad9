# Writes the page: its template with the style and the loader put in, and
# before the loader the program's facts and the sizes of the files it
# loads, as shipped.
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
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
