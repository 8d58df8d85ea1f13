# The browser build (configured with the WebAssembly toolchain, `cmake --preset web`).
#
# One thread, no windowing library: the page's canvas, input, audio and storage are reached
# through the engine's web back ends (src/engine/*/web_*.cpp). Box2D is compiled here from
# Debian's source package (scripts/bootstrap --web unpacks it into build/deps); its objects stay
# in this build folder, so a rebuild compiles only what changed.

set(PINFOLD_DEPS_DIR "${CMAKE_SOURCE_DIR}/build/deps" CACHE PATH "Unpacked sources for the browser build")
file(GLOB _box2d_dirs LIST_DIRECTORIES true "${PINFOLD_DEPS_DIR}/box2d-*")
set(_box2d "")
foreach(d ${_box2d_dirs})
  if(EXISTS "${d}/src" AND EXISTS "${d}/include/box2d/box2d.h")
    set(_box2d "${d}")
  endif()
endforeach()
if(NOT _box2d)
  message(FATAL_ERROR "web build: no Box2D sources under ${PINFOLD_DEPS_DIR}; run ./scripts/bootstrap --web")
endif()
file(GLOB_RECURSE _box2d_srcs "${_box2d}/src/*.cpp")
add_library(box2d_web STATIC ${_box2d_srcs})
target_include_directories(box2d_web PUBLIC "${_box2d}/include" PRIVATE "${_box2d}/src")
# Third-party code: its warnings are not ours to fix.
target_compile_options(box2d_web PRIVATE -w)
add_library(box2d::box2d ALIAS box2d_web)

# Header-only libraries come from the host's Debian packages; only their own folders are put on
# the include path, never the host's /usr/include with its C library headers.
set(_hdrs "${CMAKE_BINARY_DIR}/host-headers")
foreach(h nlohmann stb)
  if(NOT EXISTS "/usr/include/${h}")
    message(FATAL_ERROR "web build: /usr/include/${h} is missing; run ./scripts/bootstrap")
  endif()
  file(COPY "/usr/include/${h}" DESTINATION "${_hdrs}")
endforeach()
include_directories(SYSTEM "${_hdrs}")
# Standard headers the browser's C++ library lacks (cmake/web-compat).
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/cmake/web-compat")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
add_library(Threads::Threads INTERFACE IMPORTED)

set(PINFOLD_WEB_SHELL "${CMAKE_SOURCE_DIR}/src/app/web/shell.html")
set(PINFOLD_WEB_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")

# How hard the linker optimises the page and the benchmark (the compile's level is the preset's).
set(PINFOLD_WEB_LINK_OPT "-O2" CACHE STRING "The browser build's link-time optimisation level")

# The page: <name>.html, .js, .wasm and .data (content and font, preloaded before main runs).
function(pinfold_web_page name main_src)
  add_executable(${name} ${main_src})
  target_link_libraries(${name} PRIVATE app_lib)
  set_target_properties(${name} PROPERTIES OUTPUT_NAME "index" SUFFIX ".html"
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/site")
  target_link_options(${name} PRIVATE
    "SHELL:--shell-file ${PINFOLD_WEB_SHELL}"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${PINFOLD_WEB_FONT}@${PINFOLD_WEB_FONT}"
    ${PINFOLD_WEB_LINK_OPT}
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=64MB"
    "SHELL:-s EXIT_RUNTIME=0"
    "SHELL:-s ENVIRONMENT=web"
    # The packaged HTML minifier is broken; the page is small anyway.
    "SHELL:-s MINIFY_HTML=0"
    "SHELL:-s EXPORTED_FUNCTIONS=_main,_malloc,_free"
    "SHELL:-s EXPORTED_RUNTIME_METHODS=UTF8ToString")
  # The data file is written at link time, so a changed map or recipe relinks the page.
  file(GLOB_RECURSE _content CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/content/*")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${PINFOLD_WEB_SHELL}" ${_content})
endfunction()

# A benchmark built for node (run on demand, never by CI): the same code the page runs, reading
# the content from the disk. Build: cmake --build --preset web --target bench_render_web; run:
# node --no-experimental-fetch build/web/bench/bench_render_web.js [bench_render's options] (this
# emscripten's loader takes node's fetch for a browser's and fails without the flag).
function(pinfold_web_bench name src)
  add_executable(${name} ${src})
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON SUFFIX ".js"
                        RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/bench")
  target_link_libraries(${name} PRIVATE app_lib)
  target_compile_definitions(${name} PRIVATE PINFOLD_BENCH_DIR="${CMAKE_SOURCE_DIR}/bench")
  target_link_options(${name} PRIVATE
    ${PINFOLD_WEB_LINK_OPT}
    "SHELL:-s NODERAWFS=1"
    "SHELL:-s ENVIRONMENT=node"
    "SHELL:-s ALLOW_MEMORY_GROWTH=1"
    "SHELL:-s INITIAL_MEMORY=64MB"
    "SHELL:-s EXIT_RUNTIME=1")
endfunction()
