# The web build (emscripten, WebGL2): the same engine, game and data as the
# desktop, with the web backend in place of SDL and the browser's storage in
# place of SQLite. Configured by tools/web.sh through emcmake; WEB_DATA_DIR
# names a desktop build's staged data folder (scenes, rasterised art,
# synthesised sounds, the font), which is preloaded into the page.
set(WEB_DATA_DIR "" CACHE PATH "a desktop build's staged data folder")
if(NOT EXISTS "${WEB_DATA_DIR}/build.json")
  message(FATAL_ERROR "WEB_DATA_DIR must name a staged data folder (found no build.json in '${WEB_DATA_DIR}')")
endif()

# Header-only libraries from the system, without the desktop's own headers
# (its glibc headers must never reach em++).
set(WEB_INCLUDE ${CMAKE_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${WEB_INCLUDE})
foreach(lib nlohmann glm stb)
  file(CREATE_LINK /usr/include/${lib} ${WEB_INCLUDE}/${lib} SYMBOLIC)
endforeach()

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -Wno-deprecated-experimental-coroutine
  -fwasm-exceptions)
add_compile_definitions(GLM_ENABLE_EXPERIMENTAL GLM_FORCE_SILENT_WARNINGS SH_NO_FLOAT_CHARCONV)
include_directories(SYSTEM ${WEB_INCLUDE})

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp ${GAME_SOURCE_GLOBS})
list(FILTER WEB_SOURCES EXCLUDE REGEX "src/platform/backend/sdl/|src/platform/settings/sqlite_settings_store|src/platform/system/system_calls_posix")
add_executable(stackhouse src/main.cpp ${WEB_SOURCES})
target_include_directories(stackhouse PRIVATE src)
set_target_properties(stackhouse PROPERTIES OUTPUT_NAME "index" SUFFIX ".html")

# ---- the data the page ships: the desktop's staged data, but the art mostly as the vector ----
# pictures it is drawn from (art/NAME.svg, about a twentieth of the bytes of the PNGs once
# compressed), which the page has the browser draw (web/pictures.js); those named in
# web/pictures_as_png.txt ship as the desktop's PNG, recompressed losslessly (zopflipng: the
# same pixels in about 30% fewer bytes). In ${WEB_SHIPPED_DATA}.
set(WEB_SHIPPED_DATA ${CMAKE_BINARY_DIR}/data)
find_program(ZOPFLIPNG zopflipng REQUIRED)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/web/pictures_as_png.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/web/pictures_as_png.txt WEB_PNG_PICTURES REGEX "^[^#]")
file(GLOB WEB_ART_SVGS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/art/*.svg)
set(WEB_PICTURES)
set(WEB_MADE_LIST "")
foreach(svg ${WEB_ART_SVGS})
  get_filename_component(name ${svg} NAME_WE)
  if(name IN_LIST WEB_PNG_PICTURES)
    set(shipped ${WEB_SHIPPED_DATA}/art/${name}.png)
    add_custom_command(OUTPUT ${shipped}
      COMMAND ${CMAKE_COMMAND} -DIN=${WEB_DATA_DIR}/art/${name}.png -DOUT=${shipped} -DZOPFLIPNG=${ZOPFLIPNG}
        -P ${CMAKE_SOURCE_DIR}/cmake/optimise_png.cmake
      DEPENDS ${WEB_DATA_DIR}/art/${name}.png ${CMAKE_SOURCE_DIR}/cmake/optimise_png.cmake VERBATIM)
    string(APPEND WEB_MADE_LIST "art/${name}.png\n")
  else()
    set(shipped ${WEB_SHIPPED_DATA}/art/${name}.svg)
    add_custom_command(OUTPUT ${shipped}
      COMMAND ${CMAKE_COMMAND} -E copy ${svg} ${shipped}
      DEPENDS ${svg} VERBATIM)
    string(APPEND WEB_MADE_LIST "art/${name}.svg\n")
  endif()
  list(APPEND WEB_PICTURES ${shipped})
endforeach()
foreach(name ${WEB_PNG_PICTURES})
  if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/art/${name}.svg)
    message(FATAL_ERROR "web/pictures_as_png.txt: \"${name}\" is not a picture in data/art")
  endif()
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/web_data_made.txt "${WEB_MADE_LIST}")
# The preloaded data is packed at link time: changed data relinks. The sync rewrites
# data.digest only when the shipped contents changed, and the link follows that file.
set(WEB_DATA_DIGEST ${CMAKE_BINARY_DIR}/data.digest)
if(NOT EXISTS ${WEB_DATA_DIGEST})
  file(WRITE ${WEB_DATA_DIGEST} "")
endif()
add_custom_target(web_data
  COMMAND ${CMAKE_COMMAND} -DFROM=${WEB_DATA_DIR} -DTO=${WEB_SHIPPED_DATA} -DMADE=${CMAKE_BINARY_DIR}/web_data_made.txt
    "-DSKIP=^art/.*[.]png$" -DDIGEST=${WEB_DATA_DIGEST} -P ${CMAKE_SOURCE_DIR}/cmake/web_data_sync.cmake
  DEPENDS ${WEB_PICTURES} ${CMAKE_SOURCE_DIR}/cmake/web_data_sync.cmake
  COMMENT "Staging the page's data" VERBATIM)
add_dependencies(stackhouse web_data)
set_property(TARGET stackhouse APPEND PROPERTY LINK_DEPENDS ${WEB_DATA_DIGEST})

set(WEB_PAGE ${CMAKE_SOURCE_DIR}/web)
target_link_options(stackhouse PRIVATE
  -fwasm-exceptions
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sMINIFY_HTML=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free
  -lopenal
  --shell-file ${WEB_PAGE}/shell.html
  "SHELL:--pre-js ${WEB_PAGE}/stored_settings.js"
  "SHELL:--pre-js ${WEB_PAGE}/pictures.js"
  --use-preload-plugins
  --preload-file ${WEB_SHIPPED_DATA}@/data
  --exclude-file "*.stamp")
set_property(TARGET stackhouse APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/shell.html)
# The stored settings' side in the page: reads IndexedDB before main() runs.
set_property(TARGET stackhouse APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/stored_settings.js)
# The pictures' side in the page: parses the shipped art while the data loads.
set_property(TARGET stackhouse APPEND PROPERTY LINK_DEPENDS ${WEB_PAGE}/pictures.js)

# The page's companions: the web app manifest and the icons (from the game's own art).
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(WEB_ICON_SVG ${CMAKE_SOURCE_DIR}/web/icon.svg)
# The icons recompressed losslessly (zopflipng: the same pixels in fewer bytes).
foreach(size 192 512)
  set(drawn ${CMAKE_BINARY_DIR}/icon-${size}.drawn.png)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/icon-${size}.png
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${WEB_ICON_SVG} -o ${drawn}
    COMMAND ${CMAKE_COMMAND} -DIN=${drawn} -DOUT=${CMAKE_BINARY_DIR}/icon-${size}.png -DZOPFLIPNG=${ZOPFLIPNG}
      -P ${CMAKE_SOURCE_DIR}/cmake/optimise_png.cmake
    DEPENDS ${WEB_ICON_SVG} ${CMAKE_SOURCE_DIR}/cmake/optimise_png.cmake VERBATIM)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/manifest.webmanifest
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_PAGE}/manifest.webmanifest ${CMAKE_BINARY_DIR}/manifest.webmanifest
  DEPENDS ${WEB_PAGE}/manifest.webmanifest)
add_custom_target(web_page ALL DEPENDS ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png
  ${CMAKE_BINARY_DIR}/manifest.webmanifest)

# ---- the served site: every file named by its content, precompressed, and the service worker ----
find_program(NODE node REQUIRED)
find_program(BROTLI brotli REQUIRED)
find_program(ZOPFLI zopfli REQUIRED)
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
add_custom_command(OUTPUT ${WEB_SITE}/index.html ${WEB_SITE}/sw.js
  COMMAND ${NODE} ${CMAKE_SOURCE_DIR}/tools/web_site.mjs ${CMAKE_BINARY_DIR} ${WEB_SITE}
  DEPENDS stackhouse $<TARGET_FILE:stackhouse> ${CMAKE_BINARY_DIR}/icon-192.png ${CMAKE_BINARY_DIR}/icon-512.png
    ${CMAKE_BINARY_DIR}/manifest.webmanifest ${CMAKE_SOURCE_DIR}/tools/web_site.mjs ${WEB_PAGE}/sw.js
  COMMENT "Making the served site" VERBATIM)
add_custom_target(web_site ALL DEPENDS ${WEB_SITE}/index.html)
