# The browser build of the game: islestack.js + .wasm + .data (the assets, the font among them, packed into
# the page's file system; their READMEs stay out), and the page's own files beside them, all in ISLE_WEB_SITE.
set(ISLE_WEB_SITE "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the browser build's static site is put")
set(ISLE_WEB_PRE_JS "${CMAKE_SOURCE_DIR}/web/islestack-pre.js")
file(GLOB_RECURSE ISLE_ASSET_FILES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")

set_target_properties(islestack PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${ISLE_WEB_SITE}")
target_link_options(islestack PRIVATE
  -sUSE_WEBGL2=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  # The page's file system is open to the page itself, so its files can be looked at from the browser.
  "-sEXPORTED_RUNTIME_METHODS=['FS']"
  # What SDL's own browser code calls into (listed in a file: the names start with a dollar sign).
  "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/sdl-runtime-functions.txt"
  -lidbfs.js "SHELL:--pre-js ${ISLE_WEB_PRE_JS}"
  "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets" "SHELL:--exclude-file *.md")
set_property(TARGET islestack APPEND PROPERTY LINK_DEPENDS ${ISLE_WEB_PRE_JS} ${CMAKE_SOURCE_DIR}/web/sdl-runtime-functions.txt ${ISLE_ASSET_FILES})

add_custom_target(islestack_web ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/web -DSITE=${ISLE_WEB_SITE}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebSiteFiles.cmake
  DEPENDS islestack
  COMMENT "Putting the page, its manifest, icons and service worker beside the game")

# Debian's emscripten finds its JavaScript modules (the optimiser's parser) only through NODE_PATH.
set_property(TARGET islestack PROPERTY RULE_LAUNCH_LINK "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
