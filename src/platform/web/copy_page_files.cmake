# Copies the page's own files (those that exist) and the npm packages' files
# into the page folder:
#   cmake -DFOLDER=... -DFILES=a;b -DPACKAGES=c;d -P copy_page_files.cmake
foreach(package IN LISTS PACKAGES)
  if(NOT EXISTS ${package})
    message(FATAL_ERROR "${package} is missing: run `npm ci --prefix web` "
                        "(`make web` runs it when web/node_modules is missing)")
  endif()
endforeach()
set(present)
foreach(file IN LISTS FILES)
  if(EXISTS ${file})
    list(APPEND present ${file})
  endif()
endforeach()
file(MAKE_DIRECTORY ${FOLDER})
file(COPY ${present} ${PACKAGES} DESTINATION ${FOLDER})
