# The authoring tool's layouts (res/tool/dNNN.ui) and its style sheet
# (res/tool/tool.css), compiled by glib-compile-resources into the host
# library under "/tessaline/tool/". The list of files is globbed at
# configure time (CONFIGURE_DEPENDS: a new layout file re-runs CMake), and
# the generated .gresource.xml names each of them.
#
# tess_tool_resources(TARGET) adds the compiled resource to TARGET. The
# resource is registered by hand (host_dialog.cpp asks
# tess_tool_get_resource()), so the object is pulled out of the static
# library by that reference.

function(tess_tool_resources target)
  find_program(GLIB_COMPILE_RESOURCES glib-compile-resources REQUIRED)
  set(resdir ${CMAKE_SOURCE_DIR}/res/tool)
  file(GLOB layouts CONFIGURE_DEPENDS ${resdir}/*.ui)
  file(GLOB styles CONFIGURE_DEPENDS ${resdir}/*.css)
  list(SORT layouts)
  set(files ${layouts} ${styles})

  set(xml "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<gresources>\n")
  string(APPEND xml "  <gresource prefix=\"/tessaline/tool\">\n")
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    string(APPEND xml "    <file>${name}</file>\n")
  endforeach()
  string(APPEND xml "  </gresource>\n</gresources>\n")
  set(gen ${CMAKE_BINARY_DIR}/res-tool)
  file(MAKE_DIRECTORY ${gen})
  # Written only when it changes, so that a re-configure does not rebuild.
  file(CONFIGURE OUTPUT ${gen}/tool.gresource.xml CONTENT "${xml}" @ONLY)

  add_custom_command(
    OUTPUT ${gen}/tool_resources.c
    COMMAND ${GLIB_COMPILE_RESOURCES} --target=${gen}/tool_resources.c --generate-source
            --c-name tess_tool --internal --manual-register --sourcedir=${resdir}
            ${gen}/tool.gresource.xml
    DEPENDS ${gen}/tool.gresource.xml ${files}
    COMMENT "Compiling the tool's layouts into a resource"
    VERBATIM)
  # Generated code: its byte arrays are no text of the program, and its
  # style is glib's own.
  set_source_files_properties(${gen}/tool_resources.c PROPERTIES
    COMPILE_OPTIONS "-w;-finput-charset=UTF-8;-fexec-charset=UTF-8")
  target_sources(${target} PRIVATE ${gen}/tool_resources.c)
endfunction()
