# Runs tqmapping on the mapping fixtures: a file in writer form comes back canonically equal
# (xmllint --c14n), an older file loads and is written in writer form, a newer one is refused.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/ToolTestSupport.cmake")

function(canonical file var)
    execute_process(COMMAND ${XMLLINT} --c14n "${file}" RESULT_VARIABLE rc OUTPUT_VARIABLE text ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "xmllint cannot read ${file}: ${err}")
    endif()
    set(${var} "${text}" PARENT_SCOPE)
endfunction()

set(current "${FIXTURES}/Mapping-v2.xml")
expect_ok(${TOOL} "${current}" -o "${WORK}/out.xml")
foreach(expected
        "mapping version 2, 2 groups"
        "group 1000 \"Stage\""
        "output 1001 \"Left projector\" gpu \"\" display \"display-A\" disconnected"
        "virtual screen 2031 / sampling 2032 \"Door\" Rectangle"
        "canvas 3840x1080, 5 render zones"
        "zone 2002 \"Façade\": source 3840x1080, crop \\(0, 0\\), render 1920x1080"
        "texture \\(0.000000, 1.000000, 0.500000, 0.000000\\) clip \\(-1.000000, -1.000000, 0.000000, 1.000000\\)")
    if(NOT out MATCHES "${expected}")
        message(FATAL_ERROR "tqmapping did not print '${expected}':\n${out}")
    endif()
endforeach()
canonical("${current}" a)
canonical("${WORK}/out.xml" b)
if(NOT a STREQUAL b)
    file(WRITE "${WORK}/a.c14n" "${a}")
    file(WRITE "${WORK}/b.c14n" "${b}")
    message(FATAL_ERROR "the written mapping differs from the one read (see ${WORK}/a.c14n and b.c14n)")
endif()

# Without -o the mapping is shown and nothing is written.
file(COPY "${current}" DESTINATION "${WORK}/shown")
file(READ "${WORK}/shown/Mapping-v2.xml" before)
expect_ok(${TOOL} "${WORK}/shown/Mapping-v2.xml")
file(READ "${WORK}/shown/Mapping-v2.xml" after)
if(NOT out MATCHES "mapping version 2, 2 groups" OR out MATCHES "written:" OR NOT before STREQUAL after)
    message(FATAL_ERROR "without -o the mapping was written over:\n${out}")
endif()

# An older file loads and is written in writer form, which then comes back unchanged.
expect_ok(${TOOL} "${FIXTURES}/Mapping-v0.xml" -o "${WORK}/old.xml")
if(NOT out MATCHES "mapping version 0, 1 groups" OR NOT out MATCHES "virtual screen 601 / sampling 602 \"Door\" Rectangle")
    message(FATAL_ERROR "the older mapping was not read as expected:\n${out}")
endif()
expect_ok(${TOOL} "${WORK}/old.xml" -o "${WORK}/old2.xml")
canonical("${WORK}/old.xml" a)
canonical("${WORK}/old2.xml" b)
if(NOT a STREQUAL b)
    message(FATAL_ERROR "the older mapping does not come back unchanged once written")
endif()

# A newer format is refused, with nothing written.
file(READ "${current}" text)
string(REPLACE "VERSION=\"2\"" "VERSION=\"3\"" text "${text}")
file(WRITE "${WORK}/newer.xml" "${text}")
run(${TOOL} "${WORK}/newer.xml" -o "${WORK}/never.xml")
if(rc EQUAL 0 OR NOT err MATCHES "mapping format version 3 is newer than this program reads \\(2\\)")
    message(FATAL_ERROR "a newer mapping was not refused clearly (${rc}):\n${out}\n${err}")
endif()
if(EXISTS "${WORK}/never.xml")
    message(FATAL_ERROR "a refused mapping was written")
endif()
