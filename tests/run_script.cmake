# scripts/run as a user meets it on a fresh checkout: it builds into a build
# folder of its own (QUORBIT_BUILD_DIR, here SCRATCH/build) and starts the
# program (with --version, so that it ends at once); then the README's next
# steps work on that folder: `cmake --install` finds every file it installs.
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
set(ENV{QUORBIT_BUILD_DIR} ${SCRATCH}/build)
set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 2)
execute_process(COMMAND ${SOURCE_DIR}/scripts/run --version
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "(^|\n)quorbit [0-9.]+\n$")
  message(FATAL_ERROR "scripts/run --version (status ${status}):\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${SCRATCH}/build --prefix ${SCRATCH}/usr
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install after scripts/run (status ${status}):\n${out}${err}")
endif()
foreach(installed bin/quorbit bin/quorbit-help share/quorbit/QUORBIT.HYP share/man/man1/quorbit.1.gz
                  share/man/man1/quorbit-help.1.gz share/doc/quorbit/copyright)
  if(NOT EXISTS ${SCRATCH}/usr/${installed})
    message(FATAL_ERROR "cmake --install after scripts/run left out ${installed}")
  endif()
endforeach()
file(REMOVE_RECURSE ${SCRATCH})
message(STATUS "scripts/run builds what the install needs")
