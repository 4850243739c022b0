# cmake -DIN=a.png -DOUT=b.png -DZOPFLIPNG=/usr/bin/zopflipng -P optimise_png.cmake
# Recompresses a picture losslessly (the same pixels, fewer bytes): OUT is zopflipng's result,
# or IN itself when nothing smaller was found.
file(REMOVE ${OUT})  # zopflipng keeps an existing output that is smaller than its own
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
execute_process(COMMAND ${ZOPFLIPNG} -y ${IN} ${OUT} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${IN}: zopflipng failed: ${err}")
endif()
if(NOT EXISTS ${OUT})
  file(COPY_FILE ${IN} ${OUT})
endif()
