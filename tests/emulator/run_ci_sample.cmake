# Runs the CI sample script in a fresh copy of its folder with the build's
# programs first on the PATH, and checks that it passes; then once more with a
# wrong expected sum, which must fail it.
file(REMOVE_RECURSE ${WORK})
file(COPY ${SAMPLE}/ DESTINATION ${WORK}/good)
file(COPY ${SAMPLE}/ DESTINATION ${WORK}/wrong)
set(ENV{PATH} "${BIN}:$ENV{PATH}")

execute_process(COMMAND sh ./test-rom.sh
    WORKING_DIRECTORY ${WORK}/good
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "test-rom.sh failed with status ${status}:\n${output}${errors}")
endif()
message(STATUS "test-rom.sh passed:\n${output}")

file(READ ${WORK}/wrong/test-rom.sh script)
string(REPLACE "=000013ba" "=000013bb" wrong "${script}")
if(wrong STREQUAL script)
    message(FATAL_ERROR "test-rom.sh has no --expect of 000013ba to make wrong")
endif()
file(WRITE ${WORK}/wrong/test-rom.sh "${wrong}")
execute_process(COMMAND sh ./test-rom.sh
    WORKING_DIRECTORY ${WORK}/wrong
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(status EQUAL 0 OR NOT errors MATCHES "expected 00 00 13 bb, found 00 00 13 ba")
    message(FATAL_ERROR "test-rom.sh with a wrong sum: status ${status}, not a failure that "
                        "names the wrong bytes:\n${output}${errors}")
endif()
