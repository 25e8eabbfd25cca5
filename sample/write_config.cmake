# Run by the sample build: the sample folder's settings file with the music
# title shown, written only when there is none (a player's own settings are
# never replaced). TOOL: tesstool; OUT: the file.
if(NOT EXISTS "${OUT}")
  get_filename_component(dir "${OUT}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  execute_process(COMMAND "${TOOL}" config set "${OUT}" optBgmTitle 1 RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "cannot write ${OUT}")
  endif()
endif()
