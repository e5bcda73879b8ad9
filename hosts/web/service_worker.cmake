# Writes the service worker with the site's files, each with the SHA-256 of
# its bytes, and a version made from them, so that a changed site replaces
# the copy a browser keeps and nothing stale is taken for new.
set(digests "")
set(list "")
foreach(f ${FILES})
  file(SHA256 ${SITE}/${f} digest)
  string(APPEND digests "${digest}")
  # The page is kept as the address it is visited at, the folder.
  if(f STREQUAL "index.html")
    string(APPEND list "  ['./', '${digest}'],\n")
  else()
    string(APPEND list "  ['./${f}', '${digest}'],\n")
  endif()
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING "${version}" 0 16 RUNA_SITE_VERSION)
set(RUNA_SITE_FILES "${list}")
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
