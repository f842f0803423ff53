# Fails when a source file under DIR includes a header of the operating system:
# what lives there must build for a platform that has none of them.
# cmake -DDIR=<folder> -P os_free_includes.cmake
file(GLOB_RECURSE sources ${DIR}/*.hpp ${DIR}/*.cpp)
set(os_headers "unistd\\.h|termios\\.h|poll\\.h|fcntl\\.h|sys/[a-z_/]+\\.h|signal\\.h|csignal|pthread\\.h|dirent\\.h|dlfcn\\.h|pty\\.h|spawn\\.h|emscripten[a-z_/]*\\.h")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](${os_headers})[>\"]")
  foreach(line IN LISTS lines)
    string(APPEND found "${source}: ${line}\n")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "operating system headers included:\n${found}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files, no operating system header")
