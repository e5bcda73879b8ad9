# Writes the service worker with the list of the site's files and a
# version made from their contents, so that a changed site replaces the
# copy a browser keeps.
set(digests "")
set(list "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${digest}")
  string(APPEND list "  './${f}',\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 RUNA_SITE_VERSION)
set(RUNA_SITE_FILES "${list}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
