# Precompiled headers. Nearly every file reads the same standard and JSON headers (and every test
# the test framework's); parsing them costs a third of compiling most of our files. Only outside
# headers go in: ours, read ahead of every file, would meet the file's own names (a helper in an
# unnamed namespace called like an engine function) and fail only in this build.
# Each group of targets built with the same flags parses them once: the group's first target
# builds the header, the others reuse it.
#
# They stay off
# - under ccache: it caches no file that uses a precompiled header unless set up to, and its
#   cache already saves that parse;
# - where GCC's warnings are errors: with the standard headers loaded from a precompiled header
#   GCC 12 inlines differently and reports out-of-bounds copies inside std::string that it does
#   not report otherwise, so such a build would fail where the same code builds without them.
# PINFOLD_PCH=OFF turns them off anywhere.
option(PINFOLD_PCH "Precompile the headers nearly every file reads" ON)
set(PINFOLD_PCH_ON ${PINFOLD_PCH})
if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(PINFOLD_PCH_ON OFF)
endif()
if(PINFOLD_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(PINFOLD_PCH_ON OFF)
endif()
if(PINFOLD_PCH_ON)
  # A header built with other flags is skipped (the file is parsed as usual): a warning then,
  # never an error that a build without precompiled headers would not show.
  add_compile_options(-Wno-error=invalid-pch)
endif()

set(PINFOLD_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <filesystem> <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream>
    <string> <string_view> <unordered_map> <utility> <vector> <nlohmann/json.hpp>)
set(PINFOLD_PCH_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h>)

# pinfold_pch(<group> <target>...): the targets share the group's precompiled header. A group's
# targets must be compiled with the same macros (a header built with _REENTRANT, as SDL's users
# are, is unusable without it). The "tests" group also precompiles the test framework.
function(pinfold_pch group)
  if(NOT PINFOLD_PCH_ON)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY PINFOLD_PCH_OWNER_${group})
  foreach(t ${ARGN})
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    if(NOT owner)
      set(owner ${t})
      set_property(GLOBAL PROPERTY PINFOLD_PCH_OWNER_${group} ${t})
      set(h ${PINFOLD_PCH_HEADERS})
      if(group STREQUAL "tests")
        list(APPEND h ${PINFOLD_PCH_TEST_HEADERS})
      endif()
      target_precompile_headers(${t} PRIVATE ${h})
    else()
      target_precompile_headers(${t} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()
