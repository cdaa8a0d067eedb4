# Writes a C++ source that holds shader files as string literals, so the game reads no shader file at run
# time. Run as a script:
#   cmake -DOUTPUT=<file.cpp> -DFUNCTION=<name> -DFILES=<a.glsl|b.glsl|...> -P EmbedShaders.cmake
# The source defines `std::string_view isle::<FUNCTION>(std::string_view fileName)`, which returns a file's
# text by its name without the folder, or an empty view for a name it does not hold.
string(REPLACE "|" ";" files "${FILES}")
set(entries "")
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" text)
  string(FIND "${text}" ")glsl\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${file} holds the literal's end marker )glsl\"")
  endif()
  string(APPEND entries "    {\"${name}\", R\"glsl(${text})glsl\"},\n")
endforeach()
set(source "// Generated from the shader files by cmake/EmbedShaders.cmake; edit those, not this.
#include <string_view>

namespace isle {

std::string_view ${FUNCTION}(std::string_view fileName);

std::string_view ${FUNCTION}(std::string_view fileName) {
  struct File {
    std::string_view name;
    std::string_view text;
  };
  static constexpr File FILES[] = {
${entries}  };
  for (const File& file : FILES) {
    if (file.name == fileName) return file.text;
  }
  return {};
}

}  // namespace isle
")
# Rewritten only when it changes, so a touched shader file rebuilds nothing else.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" previous)
  if(previous STREQUAL source)
    return()
  endif()
endif()
file(WRITE "${OUTPUT}" "${source}")
