# Runs vortel on the boot header source; shows its output only when it fails,
# and rejects anything but a clean assembly of exactly 4096 bytes.
execute_process(
    COMMAND ${VORTEL} ${SOURCE} -o${OUTPUT}
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "vortel failed (exit status ${status}) on ${SOURCE}:\n${output}")
endif()
file(SIZE ${OUTPUT} size)
if(NOT size EQUAL 4096)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "${SOURCE} assembled into ${size} bytes, not the 4096 of a boot header")
endif()
