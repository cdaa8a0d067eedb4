# The libraries of the browser build, compiled by scripts/build-web into ISLE_WEB_PREFIX, under the
# same target names the desktop build gets from its packages, so the targets below them stay as they are.
set(ISLE_WEB_PREFIX "" CACHE PATH "Where scripts/build-web installed the libraries built for the browser")
if(NOT ISLE_WEB_PREFIX OR NOT EXISTS "${ISLE_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "The browser build needs its libraries: build it with scripts/build-web")
endif()

# The header-only libraries (glm, nlohmann-json) are linked into the prefix from their Debian packages; the
# desktop build finds them in the system's include directory, so every target sees them here.
include_directories(SYSTEM "${ISLE_WEB_PREFIX}/include")

function(isle_web_library target)
  add_library(${target} INTERFACE IMPORTED GLOBAL)
  set(libraries)
  foreach(name ${ARGN})
    list(APPEND libraries "${ISLE_WEB_PREFIX}/lib/lib${name}.a")
  endforeach()
  set_target_properties(${target} PROPERTIES INTERFACE_LINK_LIBRARIES "${libraries}")
endfunction()

isle_web_library(SDL2::SDL2 SDL2)
target_include_directories(SDL2::SDL2 INTERFACE "${ISLE_WEB_PREFIX}/include/SDL2")
isle_web_library(SDL2_mixer::SDL2_mixer SDL2_mixer)
isle_web_library(SDL2_ttf::SDL2_ttf SDL2_ttf freetype)
isle_web_library(fmt::fmt fmt)
target_include_directories(fmt::fmt INTERFACE "${ISLE_WEB_PREFIX}/include")
isle_web_library(nlohmann_json::nlohmann_json)
isle_web_library(SQLite::SQLite3 sqlite3)
isle_web_library(PkgConfig::BULLET BulletDynamics BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET INTERFACE "${ISLE_WEB_PREFIX}/include/bullet")
# GL comes from the browser's WebGL 2; the GL header the renderers include maps onto it.
isle_web_library(PkgConfig::EPOXY)
target_include_directories(PkgConfig::EPOXY INTERFACE "${CMAKE_SOURCE_DIR}/src/platform/web/include")
# Screenshots are the browser's business on the web, so the PNG writer is not built there.
isle_web_library(PkgConfig::PNG)
