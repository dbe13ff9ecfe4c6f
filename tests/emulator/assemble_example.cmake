# Assembles one example into a ROM image in a folder of its own (vortel keeps
# its temporary files in the current folder), as "vortel <name> -r" there,
# and checks the image's stored boot checksum with "tarnwick -r".
file(REMOVE_RECURSE ${WORK})
file(COPY ${EXAMPLES}/ DESTINATION ${WORK}
     FILES_MATCHING PATTERN "*.asm" PATTERN "*.inc" PATTERN "*.dat")

execute_process(COMMAND ${VORTEL} ${EXAMPLE} -r
    WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE output ERROR_VARIABLE output RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "vortel ${EXAMPLE} -r: exit status ${status}, not a clean assembly:\n${output}")
endif()
set(image ${WORK}/${EXAMPLE}.bin)
file(SIZE ${image} size)
math(EXPR remainder "${size} % 2097152")
if(size EQUAL 0 OR NOT remainder EQUAL 0)
    message(FATAL_ERROR "${image} is ${size} bytes long, not a whole number of 2 MB")
endif()

execute_process(COMMAND ${TARNWICK} -r ${image}
    OUTPUT_VARIABLE report ERROR_VARIABLE errors RESULT_VARIABLE status)
string(REGEX MATCH "Old Checksum: +([0-9A-F ]+)" stored "${report}")
set(stored ${CMAKE_MATCH_1})
string(REGEX MATCH "Calculated Checksum: +([0-9A-F ]+)" calculated "${report}")
set(calculated ${CMAKE_MATCH_1})
if(NOT status EQUAL 0 OR stored STREQUAL "" OR NOT stored STREQUAL calculated)
    message(FATAL_ERROR "tarnwick -r ${image} does not confirm its checksum:\n${report}${errors}")
endif()
message(STATUS "${image}: ${size} bytes, check words ${stored}")
