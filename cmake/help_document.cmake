# quorbit_help_document(<target> SOURCE <source>... OUTPUT <document>
#                       [BEHIND <program or target>])
# Compiles help sources into a document at build time, so that the document
# in the build folder always matches its sources. BEHIND makes the
# self-displaying form behind that program. Relative sources are taken from
# the current source folder, a relative document goes to the build folder.
function(quorbit_help_document target)
  cmake_parse_arguments(DOC "" "OUTPUT;BEHIND" "SOURCE" ${ARGN})
  if(NOT DOC_SOURCE OR NOT DOC_OUTPUT)
    message(FATAL_ERROR "quorbit_help_document(${target}) needs SOURCE and OUTPUT")
  endif()
  set(sources)
  foreach(source ${DOC_SOURCE})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  get_filename_component(output ${DOC_OUTPUT} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  set(behind)
  set(depends quorbit-author ${sources})
  if(DOC_BEHIND)
    if(TARGET ${DOC_BEHIND})
      set(behind --behind $<TARGET_FILE:${DOC_BEHIND}>)
      list(APPEND depends ${DOC_BEHIND})
    else()
      get_filename_component(program ${DOC_BEHIND} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
      set(behind --behind ${program})
      list(APPEND depends ${program})
    endif()
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND quorbit-author ${behind} -o ${output} ${sources}
    DEPENDS ${depends}
    COMMENT "Compiling help document ${DOC_OUTPUT}"
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
endfunction()

# quorbit_help_topics(<target> SOURCE <source>...)
# An interface library whose help_topics.h names the topic numbers of the
# sources after their topics (quorbit-author --topics-header): code that
# links it opens a topic by its name. The header is replaced only when it
# changes, so a new quorbit-author rebuilds nothing that includes it.
function(quorbit_help_topics target)
  cmake_parse_arguments(TOPICS "" "" "SOURCE" ${ARGN})
  set(sources)
  foreach(source ${TOPICS_SOURCE})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${source})
  endforeach()
  set(folder ${CMAKE_BINARY_DIR}/generated/${target})
  set(header ${folder}/help_topics.h)
  add_custom_command(OUTPUT ${header}
    COMMAND quorbit-author --topics-header ${header}.new ${sources}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${header}.new ${header}
    BYPRODUCTS ${header}.new
    DEPENDS quorbit-author ${sources}
    COMMENT "Naming the help topics in ${target}"
    VERBATIM)
  add_custom_target(${target}_header DEPENDS ${header})
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE ${folder})
  add_dependencies(${target} ${target}_header)
endfunction()
