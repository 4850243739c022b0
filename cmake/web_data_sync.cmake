cmake_policy(SET CMP0057 NEW)  # if(... IN_LIST ...)
# cmake -DFROM=staged -DTO=shipped -DMADE=list-file [-DSKIP=regex] -DDIGEST=file -P web_data_sync.cmake
# Brings the page's data folder TO up to the desktop build's staged data FROM: every file but
# the build's stamps, those whose path relative to FROM matches SKIP (what the page ships in
# another form) and those the web build makes itself (listed in the file MADE, one path
# relative to TO a line) is copied when
# its bytes differ, and a file FROM no longer has goes. DIGEST is rewritten only when the
# contents of TO changed, so the page's data is packed again exactly then (the desktop build
# restages its data on every build: new times, the same bytes).
file(STRINGS ${MADE} MADE)
file(GLOB_RECURSE staged RELATIVE ${FROM} ${FROM}/*)
list(FILTER staged EXCLUDE REGEX "(^|/)\\.stamp$")
if(SKIP)
  list(FILTER staged EXCLUDE REGEX "${SKIP}")
endif()
foreach(f ${staged})
  if(NOT f IN_LIST MADE)
    get_filename_component(dir ${TO}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${FROM}/${f} ${TO}/${f} ONLY_IF_DIFFERENT)
  endif()
endforeach()
file(GLOB_RECURSE shipped RELATIVE ${TO} ${TO}/*)
foreach(f ${shipped})
  if(NOT f IN_LIST staged AND NOT f IN_LIST MADE)
    file(REMOVE ${TO}/${f})
  endif()
endforeach()

file(GLOB_RECURSE shipped RELATIVE ${TO} ${TO}/*)
list(SORT shipped)
set(sums "")
foreach(f ${shipped})
  file(SHA256 ${TO}/${f} sum)
  string(APPEND sums "${sum} ${f}\n")
endforeach()
string(SHA256 digest "${sums}")
set(old "")
if(EXISTS ${DIGEST})
  file(READ ${DIGEST} old)
endif()
if(NOT old STREQUAL digest)
  file(WRITE ${DIGEST} ${digest})
endif()
