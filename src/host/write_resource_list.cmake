# Writes the GResource list: every file of the built page, and the window icon.
# Inputs: PAGE_DIST (the page's build folder), WITH_PAGE (0 when the page comes from the
# development server), OUTPUT (the XML file to write).
set(entries "")
if(WITH_PAGE)
  file(GLOB_RECURSE page_files RELATIVE ${PAGE_DIST} ${PAGE_DIST}/*)
  list(SORT page_files)
  foreach(file IN LISTS page_files)
    string(APPEND entries "    <file>${file}</file>\n")
  endforeach()
endif()
file(WRITE ${OUTPUT}.tmp
"<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<gresources>
  <gresource prefix=\"/org/pellam/PellamPdf/page\">
${entries}  </gresource>
  <gresource prefix=\"/org/pellam/PellamPdf/icons\">
    <file alias=\"128x128.png\">icons/128x128.png</file>
  </gresource>
</gresources>
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
