# cmake -DSOURCE=... -DBUILD=... -P one_name_test.cmake: the files that say
# what RUNA is say it in the words of cmake/about.cmake, the ones the build
# writes as well as the ones it does not; no older name is left anywhere.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE}/cmake/about.cmake)

# A file's text with every run of blanks and line ends as one blank, as a
# paragraph reads whatever its wrapping (and a Debian description's
# leading blanks).
function(flat out file)
  file(READ "${file}" text)
  string(REGEX REPLACE "[ \t\r\n]+" " " text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(says file words)
  flat(text "${file}")
  string(FIND "${text}" "${words}" at)
  if(at EQUAL -1)
    message(SEND_ERROR "${file} does not say: ${words}")
  endif()
endfunction()

# Written by hand, tested here.
says(${SOURCE}/README.md "# RUNA — ${RUNA_SUMMARY_RU}")
says(${SOURCE}/README.md "RUNA is ${RUNA_DESCRIPTION}.")
says(${SOURCE}/README.ru.md "# RUNA — ${RUNA_SUMMARY_RU}")
says(${SOURCE}/README.ru.md "RUNA — ${RUNA_DESCRIPTION_RU}.")
says(${SOURCE}/debian/control "Description: ${RUNA_SUMMARY}, in Russian")
says(${SOURCE}/debian/control "RUNA is ${RUNA_DESCRIPTION}.")

# Written by the build.
says(${BUILD}/man/runa.1.in "runa \\- ${RUNA_SUMMARY} (in Russian)")
says(${BUILD}/man/runa.1.in ".B runa is ${RUNA_DESCRIPTION}.")
says(${BUILD}/man/ru/runa.1.in "runa \\- ${RUNA_SUMMARY_RU}")
says(${BUILD}/man/ru/runa.1.in ".B runa \\(em ${RUNA_DESCRIPTION_RU}.")
says(${BUILD}/desktop/runa.desktop "GenericName=${RUNA_SUMMARY_TITLE}")
says(${BUILD}/desktop/runa.desktop "GenericName[ru]=${RUNA_SUMMARY_RU_TITLE}")
file(GLOB metainfo ${BUILD}/desktop/*.metainfo.xml)
says(${metainfo} "<summary>${RUNA_SUMMARY_TITLE}, in Russian</summary>")
says(${metainfo} "<summary xml:lang=\"ru\">${RUNA_SUMMARY_RU_TITLE}</summary>")
says(${metainfo} "<p>RUNA is ${RUNA_DESCRIPTION}.</p>")
says(${metainfo} "<p xml:lang=\"ru\">RUNA — ${RUNA_DESCRIPTION_RU}.</p>")
says(${BUILD}/runa-launcher "RUNA is the ${RUNA_SUMMARY}, in Russian.")
# The web page is its own tree (make web): its templates take the words.
says(${SOURCE}/hosts/web/site/index.html.in "<title>RUNA — @RUNA_SUMMARY_RU@</title>")
says(${SOURCE}/hosts/web/site/index.html.in "content=\"RUNA, @RUNA_SUMMARY_RU@,")
says(${SOURCE}/hosts/web/site/manifest.webmanifest.in "\"name\": \"RUNA — @RUNA_SUMMARY_RU@\"")
says(${SOURCE}/hosts/web/site/manifest.webmanifest.in "\"description\": \"RUNA, @RUNA_SUMMARY_RU@,")

# The older names, of a part of what RUNA covers, are gone.
file(GLOB outside ${SOURCE}/README.md ${SOURCE}/README.ru.md ${SOURCE}/debian/control ${SOURCE}/docs/*.in
     ${SOURCE}/docs/ru/*.in ${SOURCE}/desktop/* ${SOURCE}/hosts/web/site/* ${SOURCE}/scripts/*)
foreach(file ${outside})
  flat(text "${file}")
  string(TOLOWER "${text}" lower)
  foreach(old "clinical blood analysis" "клиническому анализу крови" "по анализам крови" "adult reference"
              "для взрослых")
    string(FIND "${lower}" "${old}" at)
    if(NOT at EQUAL -1)
      message(SEND_ERROR "${file} still says \"${old}\"")
    endif()
  endforeach()
endforeach()
