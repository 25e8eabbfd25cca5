# The layer libraries and the checks that keep them one-way.
#
# tess_layer(NAME FOLDER [DEPENDS LIB...] [PACKAGES TARGET...]) makes the
# static library NAME from the .cpp files of FOLDER (main.cpp excepted),
# linked against the layer libraries DEPENDS (and through them everything
# below) and the outside packages PACKAGES.
#
# tess_layer_checks() adds two checks to the build, so that a lower folder
# that includes or calls a higher one fails it:
#   - layer_includes: every #include "FOLDER/..." of a layer's sources must
#     name the layer itself or one below it;
#   - layer_link_NAME: an executable that links all of NAME's objects
#     (whole archive) with only what NAME declares; an object that calls a
#     higher layer leaves an undefined symbol and the link fails.
#
# tess_program(TARGET) links the libraries whose objects register
# themselves (the mode objects, the screen classes) whole into a program, so
# that none of them is left out for being unreferenced.

set(TESS_LAYERS "" CACHE INTERNAL "")

function(tess_layer name folder)
  cmake_parse_arguments(L "" "" "DEPENDS;PACKAGES" ${ARGN})
  file(GLOB src CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER src EXCLUDE REGEX "/main\\.cpp$")
  add_library(${name} STATIC ${src})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} PRIVATE ${L_PACKAGES})
  set_property(GLOBAL PROPERTY TESS_FOLDER_${name} ${folder})
  set_property(GLOBAL PROPERTY TESS_DEPENDS_${name} ${L_DEPENDS})
  set(TESS_LAYERS ${TESS_LAYERS} ${name} CACHE INTERNAL "")
endfunction()

# The layer libraries below NAME, NAME excluded, into OUT.
function(tess_layer_closure name out)
  set(result)
  get_property(deps GLOBAL PROPERTY TESS_DEPENDS_${name})
  foreach(dep ${deps})
    tess_layer_closure(${dep} sub)
    list(APPEND result ${dep} ${sub})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(tess_layer_checks)
  set(layers)
  foreach(name ${TESS_LAYERS})
    get_property(folder GLOBAL PROPERTY TESS_FOLDER_${name})
    tess_layer_closure(${name} below)
    set(allowed ${folder})
    foreach(dep ${below})
      get_property(f GLOBAL PROPERTY TESS_FOLDER_${dep})
      list(APPEND allowed ${f})
    endforeach()
    list(JOIN allowed "," allowed)
    list(APPEND layers "${folder}=${allowed}")

    file(WRITE ${CMAKE_BINARY_DIR}/layer-check/main.cpp "int main() { return 0; }\n")
    add_executable(layer_link_${name} ${CMAKE_BINARY_DIR}/layer-check/main.cpp)
    target_link_libraries(layer_link_${name} PRIVATE ${name})
    set_property(TARGET layer_link_${name} PROPERTY LINK_LIBRARY_OVERRIDE_${name} WHOLE_ARCHIVE)
    # Appended: the sanitizer builds link with their own options too.
    target_link_options(layer_link_${name} PRIVATE -Wl,--no-undefined)
  endforeach()
  list(JOIN layers ";" layers)
  add_custom_target(layer_includes ALL
    COMMAND ${CMAKE_COMMAND} "-DROOT=${CMAKE_SOURCE_DIR}" "-DLAYERS=${layers}"
            -P ${CMAKE_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking that every layer includes only itself and the layers below it"
    VERBATIM)
endfunction()

function(tess_program target)
  foreach(lib tess_battle tess_screens tess_modes)
    set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
  endforeach()
endfunction()
