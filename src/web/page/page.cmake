# The page, built by emscripten (emcmake cmake) into <build>/page:
# index.html, quorbit.js and quorbit.wasm (the program on the browser's
# device) and quorbit.data (its help document, preloaded). Included by the
# top CMakeLists.txt after the rooms; scripts/web builds and serves it.

set(page_dir ${CMAKE_BINARY_DIR}/page)
set(page_src ${CMAKE_SOURCE_DIR}/src/web/page)

# The tools the build runs, under node on the real file system. They load
# their code at once: this emscripten's loader takes node's fetch for the
# browser's and fails.
set(node_tool -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sWASM_ASYNC_COMPILATION=0)
target_link_options(quorbit-author PRIVATE ${node_tool})
add_executable(quorbit-face src/face_main.cpp)
target_link_libraries(quorbit-face PRIVATE quorbit_web)
target_link_options(quorbit-face PRIVATE ${node_tool})

# The VGA faces from the Linux console's fonts (Debian's console-setup-linux):
# the VGA set of Uni2, the few glyphs it lacks from two of its siblings.
set(QUORBIT_CONSOLE_FONTS /usr/share/consolefonts CACHE PATH "Where the console fonts (*.psf.gz) are")
set(face_arguments)
set(face_fonts)
foreach(group "--16;Uni2-VGA16;FullCyrSlav-VGA16;CyrKoi-VGA16" "--8;Uni2-VGA8")
  list(POP_FRONT group height)
  list(APPEND face_arguments ${height})
  foreach(font ${group})
    set(packed ${QUORBIT_CONSOLE_FONTS}/${font}.psf.gz)
    set(plain ${CMAKE_BINARY_DIR}/fonts/${font}.psf)
    add_custom_command(OUTPUT ${plain}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/fonts
      COMMAND gzip -dc ${packed} > ${plain}
      DEPENDS ${packed}
      COMMENT "Unpacking the console font ${font}")
    list(APPEND face_arguments ${plain})
    list(APPEND face_fonts ${plain})
  endforeach()
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/vga_faces.cpp
  COMMAND quorbit-face ${CMAKE_BINARY_DIR}/vga_faces.cpp ${face_arguments}
  DEPENDS quorbit-face ${face_fonts}
  COMMENT "Making the VGA faces"
  VERBATIM)

# The help of the page: the program's, with the topics on the DOS commands
# told as they are in a page.
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/page.hsrc
  COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} ${page_src}/replace_topics.mjs ${quorbit_help_source}
          ${page_src}/dos_topics.hsrc ${CMAKE_BINARY_DIR}/page.hsrc
  DEPENDS ${quorbit_help_source} ${page_src}/dos_topics.hsrc ${page_src}/replace_topics.mjs
  COMMENT "Telling the DOS commands' help as the page has them"
  VERBATIM)
quorbit_help_document(quorbit_page_help SOURCE ${CMAKE_BINARY_DIR}/page.hsrc OUTPUT QUORBIT.HYP)

# The program. Its sleeps unwind into the page (Asyncify); the help
# document lies where an installed program finds its own.
add_executable(quorbit src/web_main.cpp ${CMAKE_BINARY_DIR}/vga_faces.cpp)
target_link_libraries(quorbit PRIVATE quorbit_program quorbit_web)
add_dependencies(quorbit quorbit_page_help)
set_target_properties(quorbit PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${page_dir} SUFFIX .js
  LINK_DEPENDS "${page_src}/page.js;${CMAKE_BINARY_DIR}/QUORBIT.HYP")
target_link_options(quorbit PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web
  # The page's tests read the screen and write QUORBIT.CFG through these.
  "-sEXPORTED_RUNTIME_METHODS=[FS,UTF8ToString]"
  -lidbfs.js
  "SHELL:--pre-js ${page_src}/page.js"
  "SHELL:--preload-file ${CMAKE_BINARY_DIR}/QUORBIT.HYP@${CMAKE_INSTALL_FULL_DATADIR}/quorbit/QUORBIT.HYP")
configure_file(${page_src}/index.html ${page_dir}/index.html COPYONLY)
