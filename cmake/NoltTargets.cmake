# Shared compile settings for every target of the project.
add_library(nolt_options INTERFACE)
# Designated initialisers leave the other members at their defaults on purpose (FieldOptions).
target_compile_options(nolt_options INTERFACE -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
if(NOLT_WERROR)
  target_compile_options(nolt_options INTERFACE -Werror)
endif()
# float-cast-overflow is not part of "undefined" in every compiler; a float too large for its
# integer is undefined behaviour all the same.
if(NOLT_SANITIZE)
  target_compile_options(nolt_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
    -fno-omit-frame-pointer)
  target_link_options(nolt_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
endif()
# The project's version, for every program's --version: engine/platform/version.h, generated.
configure_file(${PROJECT_SOURCE_DIR}/engine/platform/version.h.in ${PROJECT_BINARY_DIR}/generated/engine/platform/version.h
  @ONLY)
target_include_directories(nolt_options INTERFACE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)

# nolt_layer_library(NAME DIRS dir... [EXCLUDE regex...] [DEPS target...]):
# one static library of every .cpp under the folders (an interface library while they hold none).
function(nolt_layer_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ex}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC nolt_options ${ARG_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE nolt_options ${ARG_DEPS})
  endif()
endfunction()
