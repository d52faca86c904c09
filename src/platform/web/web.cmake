# The browser build: the same game compiled by Debian's emscripten, linked twice.
#
#   index.html, troopdash.js/.wasm/.data   the page (web/ holds its shell), WebGL 2, the save in
#                                          IndexedDB, remote settings by fetch
#   troopdash-node.js/.wasm          the same program for node, on the real file system, taking
#                                    the desktop build's command line (troopdash-node runs it)
#
# Configured by `make web` (emcmake, TROOPDASH_WEB_LIBS = the folder scripts/web-libs.sh prints).
# Game code is shared with the desktop build file for file; only the adapters differ: the
# cpp-httplib fetch gives way to the page's (platform/http/BrowserFetcher), libepoxy to the GLES 3 headers, and the old
# libc++ gets the shims of platform/web/compat.

if(NOT TROOPDASH_WEB_LIBS OR NOT EXISTS "${TROOPDASH_WEB_LIBS}/.complete")
  message(FATAL_ERROR "TROOPDASH_WEB_LIBS must name a finished library folder of scripts/web-libs.sh (make web sets it)")
endif()
set(WEB_LIBS "${TROOPDASH_WEB_LIBS}")
set(WEB_DIR "${CMAKE_SOURCE_DIR}/web")

# nlohmann-json is header-only: its Debian folder is put on the path alone, not /usr/include,
# whose C library headers are not emscripten's.
find_path(NLOHMANN_JSON_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(WEB_NLOHMANN "${CMAKE_BINARY_DIR}/nlohmann-include")
file(MAKE_DIRECTORY "${WEB_NLOHMANN}")
file(CREATE_LINK "${NLOHMANN_JSON_DIR}/nlohmann" "${WEB_NLOHMANN}/nlohmann" SYMBOLIC)

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# -O2 as the desktop's RelWithDebInfo; on the link line it also runs wasm-opt and the JS minifier.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
# clang 14 finds the coroutine traits only in std::experimental (the shim in compat/ brings the
# names into std) and says so at every routine.
# The rest as the desktop's clang build: without a warning.
option(TROOPDASH_WERROR "Treat compiler warnings as errors" ON)
add_compile_options(-ffp-contract=off -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wno-infinite-recursion
                    -Wno-deprecated-experimental-coroutine)
if(TROOPDASH_WERROR)
  add_compile_options(-Werror)
endif()

file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp)
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/app/main\\.cpp$")
# The desktop's HTTP client: the browser fetches through BrowserFetcher beside it.
list(FILTER WEB_SOURCES EXCLUDE REGEX ".*/src/platform/http/HttpFetcher\\.cpp$")
add_library(troopdash_web_core STATIC ${WEB_SOURCES})
# The shims come first, so <coroutine>, <bit> and <charconv> find them before libc++'s own.
target_include_directories(troopdash_web_core BEFORE PUBLIC ${CMAKE_SOURCE_DIR}/src/platform/web/compat)
target_include_directories(troopdash_web_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(troopdash_web_core SYSTEM PUBLIC
  ${WEB_LIBS}/include ${WEB_LIBS}/include/SDL2 ${WEB_LIBS}/include/bullet ${WEB_LIBS}/include/imgui
  ${WEB_LIBS}/include/recastnavigation ${WEB_NLOHMANN})
target_compile_definitions(troopdash_web_core PUBLIC TROOPDASH_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                                     TROOPDASH_VERSION="${PROJECT_VERSION}")
# The GL adapters include <epoxy/gl.h>: here a stand-in, with WebGL 2's GLES 3 header before
# every file.
target_include_directories(troopdash_web_core SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/src/platform/web/gles)
target_compile_options(troopdash_web_core PRIVATE -include GLES3/gl3.h)
# The renderer's shaders, embedded as on the desktop.
include(${CMAKE_SOURCE_DIR}/cmake/Shaders.cmake)
troopdash_embed_shaders(troopdash_web_core)
# SDL's own main wrapper is off (SDL2_DISABLE_SDL2MAIN): main is ours.
target_compile_definitions(troopdash_web_core PUBLIC SDL_MAIN_HANDLED)

set(WEB_LINK_LIBS
  ${WEB_LIBS}/lib/libSDL2.a ${WEB_LIBS}/lib/libBulletDynamics.a ${WEB_LIBS}/lib/libBulletCollision.a
  ${WEB_LIBS}/lib/libLinearMath.a ${WEB_LIBS}/lib/libDetour.a ${WEB_LIBS}/lib/libRecast.a
  ${WEB_LIBS}/lib/libsqlite3.a ${WEB_LIBS}/lib/libimgui.a ${WEB_LIBS}/lib/libstb.a)

# Shared by both links: memory grows as the crowd does; the C library's network interface list
# (reachability on the desktop, linked but not asked here) needs htons and ntohs from C.
set(WEB_COMMON_LINK
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432 -sMAX_WEBGL_VERSION=2 -sMIN_WEBGL_VERSION=2
  "-sEXPORTED_FUNCTIONS=[\"_main\",\"_troopdash_dump\",\"_troopdash_rect\",\"_malloc\",\"_free\",\"_htons\",\"_ntohs\"]"
  "SHELL:--js-library ${CMAKE_SOURCE_DIR}/src/platform/web/library_troopdash.js")

add_executable(troopdash_page src/app/main.cpp)
set_target_properties(troopdash_page PROPERTIES OUTPUT_NAME troopdash SUFFIX ".js")
target_link_libraries(troopdash_page PRIVATE troopdash_web_core ${WEB_LINK_LIBS})
# The font is read from the desktop's path, the shipped data from data/ (the fallback beside
# the working folder, /).
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
target_link_options(troopdash_page PRIVATE ${WEB_COMMON_LINK}
  -sENVIRONMENT=web -sFETCH=1 -lidbfs.js -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=[\"FS\",\"IDBFS\",\"ENV\",\"UTF8ToString\",\"stringToUTF8\",\"lengthBytesUTF8\",\"addRunDependency\",\"removeRunDependency\"]"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/levels.json@/data/levels.json"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/data/remote-config.json@/data/remote-config.json"
  "SHELL:--preload-file ${WEB_FONT}@${WEB_FONT}")
set_property(TARGET troopdash_page APPEND PROPERTY LINK_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/platform/web/library_troopdash.js ${CMAKE_SOURCE_DIR}/data/levels.json
  ${CMAKE_SOURCE_DIR}/data/remote-config.json)

add_executable(troopdash_node src/app/main.cpp)
set_target_properties(troopdash_node PROPERTIES OUTPUT_NAME troopdash-node SUFFIX ".js")
target_link_libraries(troopdash_node PRIVATE troopdash_web_core ${WEB_LINK_LIBS})
target_link_options(troopdash_node PRIVATE ${WEB_COMMON_LINK} -sENVIRONMENT=node -sNODERAWFS=1 -sFETCH=1 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/src/platform/web/node-pre.js")
set_property(TARGET troopdash_node APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/library_troopdash.js
  ${CMAKE_SOURCE_DIR}/src/platform/web/node-pre.js)

# The page's own files beside the program: its style, its script and the launcher for node.
foreach(file index.html style.css troopdash-page.js)
  configure_file(${WEB_DIR}/${file} ${CMAKE_BINARY_DIR}/${file} COPYONLY)
endforeach()
configure_file(${WEB_DIR}/troopdash-node ${CMAKE_BINARY_DIR}/troopdash-node COPYONLY)
