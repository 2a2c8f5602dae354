# Fails when a file of the engine's core includes a header of the layers
# above it (videos, reminders, the network): the core knows the game's
# services only through GameService (platform/core/services.h).
#   cmake -DCORE=src/platform/core -P core_includes.cmake
file(GLOB core_files ${CORE}/*.h ${CORE}/*.cpp)
if(NOT core_files)
  message(FATAL_ERROR "no files in ${CORE}")
endif()
set(found "")
foreach(file ${core_files})
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]platform/(ads|notify|net)/")
  foreach(line ${lines})
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" report)
  message(FATAL_ERROR "the core includes layers above it:\n${report}")
endif()
list(LENGTH core_files count)
message(STATUS "${count} core files include nothing of ads, notify or net")
