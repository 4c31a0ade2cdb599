# Turns resources.txt into a C++ source that holds every listed file's bytes and registers the table.
cmake_minimum_required(VERSION 3.22)
# cmake -DMANIFEST=<resources.txt> -DOUTPUT=<file.cpp> [-DFUNCTION=<name>] -P EmbedResources.cmake
# The source defines `HMODULE FUNCTION()` (LumivexResourceModule unless named otherwise).
if(NOT FUNCTION)
  set(FUNCTION LumivexResourceModule)
endif()
get_filename_component(base "${MANIFEST}" DIRECTORY)
file(STRINGS "${MANIFEST}" lines)
set(arrays "")
set(entries "")
set(seen "")
set(index 0)
foreach(line IN LISTS lines)
  string(STRIP "${line}" line)
  if(line STREQUAL "" OR line MATCHES "^#")
    continue()
  endif()
  string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
  list(LENGTH fields count)
  if(NOT count EQUAL 3)
    message(FATAL_ERROR "resources.txt: expected TYPE ID PATH, got: ${line}")
  endif()
  list(GET fields 0 type)
  list(GET fields 1 id)
  list(GET fields 2 path)
  if(NOT id MATCHES "^[0-9]+$" OR id GREATER 65535)
    message(FATAL_ERROR "resources.txt: bad id in: ${line}")
  endif()
  string(TOUPPER "${type}" typeKey)
  if("${typeKey}/${id}" IN_LIST seen)
    message(FATAL_ERROR "resources.txt: ${type} ${id} is listed twice")
  endif()
  list(APPEND seen "${typeKey}/${id}")
  if(NOT EXISTS "${base}/${path}")
    message(FATAL_ERROR "resources.txt: missing file ${path}")
  endif()
  file(READ "${base}/${path}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  endif()
  string(APPEND arrays "const unsigned char kResource${index}[] = {${bytes}};\n")
  if(type MATCHES "^[0-9]+$")
    string(APPEND entries "    {${type}, nullptr, ${id}, kResource${index}, ${size}},\n")
  else()
    string(APPEND entries "    {0, L\"${type}\", ${id}, kResource${index}, ${size}},\n")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  set(entries "    {0, nullptr, 0, nullptr, 0},\n")
endif()
file(WRITE "${OUTPUT}.tmp" "// Generated from resources.txt by EmbedResources.cmake.
#include \"platform/win/ModuleResources.h\"

HMODULE ${FUNCTION}();

namespace {
${arrays}
const ModuleResourceEntry kEntries[] = {
${entries}};
constexpr size_t kEntryCount = ${index};
}  // namespace

HMODULE ${FUNCTION}()
{
    static const HMODULE module = RegisterModuleResources(kEntries, kEntryCount, true);
    return module;
}
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
