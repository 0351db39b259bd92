# The configure's include rules, on a small project of two libraries made here: Low (layer 1, the
# one user of the stand-in package Fake) and High (layer 2, depends on Low), both including from one
# shared Sources folder. Each case adds lines to one file and expects the configure, or the build,
# to pass or to fail with a message naming the rule.
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -DGENERATOR=<generator> -P RunLayerRulesTest.cmake
cmake_minimum_required(VERSION 3.20)
foreach(v ROOT WORK GENERATOR)
    if(NOT DEFINED ${v})
        message(FATAL_ERROR "${v} is not set")
    endif()
endforeach()

# name | file that gets the lines | lines (\n between) | stage that must fail (none, configure, build) | what the message says
set(cases
    "clean|Low/Low.cpp||none|"
    "upward include through the shared root|Low/Low.cpp|#include \"High/High.h\"|configure|Low.cpp \\(library Low\\) has \"#include \"High/High.h\"\": that header belongs to High, a layer-2 library above Low \\(layer 1\\)"
    "relative include of a library not depended on|Low/Low.cpp|#include \"../High/High.h\"|configure|that header belongs to High"
    "package header, quoted|High/High.cpp|#include \"fakepkg/fake.h\"|configure|High.cpp \\(library High, layer 2\\) has \"#include \"fakepkg/fake.h\"\": Fake is not allowed in High.*morvane_package\\(Fake\\)"
    "package header, angled|High/High.cpp|#include <fakepkg/fake.h>|configure|Fake is not allowed in High"
    "package header through a macro|High/High.cpp|#define FAKE_HEADER <fakepkg/fake.h>\n#include FAKE_HEADER|build|fakepkg/fake.h: Fake is not allowed in this library.*morvane_package\\(Fake\\)"
    "package header in its user|Low/Low.cpp|#include <fakepkg/fake.h>|none|"
    "header of a dependency|High/High.cpp|#include \"Low/Low.h\"|none|")

function(write_project dir)
    file(REMOVE_RECURSE "${dir}")
    file(WRITE "${dir}/sys/fakepkg/fake.h" "#pragma once\ninline int Fake() { return 1; }\n")
    file(WRITE "${dir}/CMakeLists.txt"
        "cmake_minimum_required(VERSION 3.20)\nproject(LayerRules CXX)\n"
        "include(\"${ROOT}/cmake/MorvaneLibrary.cmake\")\n"
        "morvane_package(Fake TARGETS fake INCLUDES \"fakepkg/\" USERS \"^Low$\" GUARD_HEADERS_IN \"${dir}/sys/fakepkg\")\n"
        "add_subdirectory(Sources/Low)\nadd_subdirectory(Sources/High)\nmorvane_check_layers()\n")
    foreach(lib Low High)
        file(WRITE "${dir}/Sources/${lib}/README.md" "# ${lib}\n")
        file(WRITE "${dir}/Sources/${lib}/${lib}.h" "#pragma once\nint ${lib}();\n")
        file(WRITE "${dir}/Sources/${lib}/${lib}.cpp" "#include \"${lib}/${lib}.h\"\nint ${lib}() { return 0; }\n")
    endforeach()
    file(WRITE "${dir}/Sources/Low/CMakeLists.txt"
        "morvane_library(Low LAYER 1 DIRS . INCLUDE_DIRS ..)\n"
        "target_include_directories(Low SYSTEM PRIVATE \"${dir}/sys\")\n")
    file(WRITE "${dir}/Sources/High/CMakeLists.txt"
        "morvane_library(High LAYER 2 DIRS . INCLUDE_DIRS .. PUBLIC_DEPS Low)\n"
        "target_include_directories(High SYSTEM PRIVATE \"${dir}/sys\")\n")
endfunction()

set(failures 0)
set(n 0)
foreach(c IN LISTS cases)
    string(REPLACE "|" ";" parts "${c}")
    list(LENGTH parts count)
    if(count LESS 5)
        list(APPEND parts "")
    endif()
    list(GET parts 0 name)
    list(GET parts 1 file)
    list(GET parts 2 lines)
    list(GET parts 3 stage)
    list(GET parts 4 expect)
    string(REPLACE "\\n" "\n" lines "${lines}")
    math(EXPR n "${n} + 1")
    set(dir "${WORK}/case${n}")
    write_project("${dir}")
    if(lines)
        file(READ "${dir}/Sources/${file}" body)
        file(WRITE "${dir}/Sources/${file}" "${lines}\n${body}")
    endif()
    execute_process(COMMAND "${CMAKE_COMMAND}" -S "${dir}" -B "${dir}/build" -G "${GENERATOR}"
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(failed "")
    if(NOT rc EQUAL 0)
        set(failed configure)
    else()
        execute_process(COMMAND "${CMAKE_COMMAND}" --build "${dir}/build"
                        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
        if(NOT rc EQUAL 0)
            set(failed build)
        endif()
    endif()
    if("${failed}" STREQUAL "")
        set(failed none)
    endif()
    # The configure wraps its messages: compare with the line breaks and indents taken out.
    string(REGEX REPLACE "\n *" " " flat "${out}")
    if(NOT failed STREQUAL stage)
        message(SEND_ERROR "${name}: expected ${stage} to fail, got ${failed}:\n${out}")
        math(EXPR failures "${failures} + 1")
    elseif(expect AND NOT flat MATCHES "${expect}")
        message(SEND_ERROR "${name}: the ${stage} failed without naming the rule (${expect}):\n${out}")
        math(EXPR failures "${failures} + 1")
    elseif(stage STREQUAL "none")
        message(STATUS "${name}: passes")
    else()
        message(STATUS "${name}: the ${stage} fails, naming the rule")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "${failures} case(s) failed")
endif()
