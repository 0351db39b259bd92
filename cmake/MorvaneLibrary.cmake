# Declares the project's libraries, programs and test executables.
#
# Every library states its layer; a library may depend only on libraries of a lower layer
# (or on the same layer when the dependency is listed in ALLOW_SAME_LAYER). Static libraries
# hide dependency cycles from CMake, so the check runs here, at the end of the configure,
# and also writes the dependency graph to deps.dot in the build folder.
#
# Layers, lowest first:
#   0 platform layers (Libraries/Platform/Sources/<Area>)
#   1 foundation (Base, TQLibBase, GPUCommon)
#   2 services (GPUService, GPUService2, ZelConnectNetworkLib)
#   3 players, engine, mapping core (Players, Engine, TQLibCore)
#   4 model
#   5 application core
#   6 user interface
#   7 programs, plug-ins and tools
#   8 test support and tests

set_property(GLOBAL PROPERTY MRV_LIBRARIES "")

# morvane_library(NAME LAYER n DIRS dir... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...]
#                 [EXTERNAL_PUBLIC ...] [EXTERNAL_PRIVATE ...] [INCLUDE_DIRS ...] [EXCLUDE regex...])
# Sources are every .cpp/.c below DIRS (searched recursively; a folder named Tests is skipped).
# Headers are included relative to INCLUDE_DIRS (normally the library's Sources folder).
function(morvane_library name)
    cmake_parse_arguments(A "" "LAYER" "DIRS;PUBLIC_DEPS;PRIVATE_DEPS;EXTERNAL_PUBLIC;EXTERNAL_PRIVATE;INCLUDE_DIRS;EXCLUDE" ${ARGN})
    set(srcs "")
    foreach(d ${A_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c")
        list(APPEND srcs ${found})
    endforeach()
    list(FILTER srcs EXCLUDE REGEX "/Tests/")
    foreach(rx ${A_EXCLUDE})
        list(FILTER srcs EXCLUDE REGEX "${rx}")
    endforeach()
    if(srcs)
        add_library(${name} STATIC ${srcs})
        set(vis PUBLIC)
    else()
        add_library(${name} INTERFACE)
        set(vis INTERFACE)
    endif()
    set(incs "")
    foreach(d ${A_INCLUDE_DIRS})
        list(APPEND incs "${CMAKE_CURRENT_SOURCE_DIR}/${d}")
    endforeach()
    target_include_directories(${name} ${vis} ${incs})
    if(A_PUBLIC_DEPS OR A_EXTERNAL_PUBLIC)
        target_link_libraries(${name} ${vis} ${A_PUBLIC_DEPS} ${A_EXTERNAL_PUBLIC})
    endif()
    if(srcs AND (A_PRIVATE_DEPS OR A_EXTERNAL_PRIVATE))
        target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS} ${A_EXTERNAL_PRIVATE})
    elseif(A_PRIVATE_DEPS OR A_EXTERNAL_PRIVATE)
        target_link_libraries(${name} INTERFACE ${A_PRIVATE_DEPS} ${A_EXTERNAL_PRIVATE})
    endif()
    set_property(GLOBAL APPEND PROPERTY MRV_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY MRV_LAYER_${name} ${A_LAYER})
    set_property(GLOBAL PROPERTY MRV_DEPS_${name} ${A_PUBLIC_DEPS} ${A_PRIVATE_DEPS})
endfunction()

# morvane_tests(NAME DIRS dir... DEPS lib... [LABELS gui] [EXTERNAL ...] [EXCLUDE regex...])
# One GoogleTest executable from every .cpp below DIRS, registered with CTest.
function(morvane_tests name)
    cmake_parse_arguments(A "" "" "DIRS;DEPS;LABELS;EXTERNAL;EXCLUDE" ${ARGN})
    set(srcs "")
    foreach(d ${A_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp")
        list(APPEND srcs ${found})
    endforeach()
    foreach(rx ${A_EXCLUDE})
        list(FILTER srcs EXCLUDE REGEX "${rx}")
    endforeach()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    target_link_libraries(${name} PRIVATE ${A_DEPS} ${A_EXTERNAL} GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        MRV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MRV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    set(props "")
    if(A_LABELS)
        set(props PROPERTIES LABELS "${A_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" ${props})
endfunction()

function(morvane_check_layers)
    get_property(libs GLOBAL PROPERTY MRV_LIBRARIES)
    set(dot "digraph deps {\n")
    foreach(lib ${libs})
        get_property(layer GLOBAL PROPERTY MRV_LAYER_${lib})
        get_property(deps GLOBAL PROPERTY MRV_DEPS_${lib})
        foreach(dep ${deps})
            if(NOT TARGET ${dep})
                message(FATAL_ERROR "library ${lib} depends on unknown target ${dep}")
            endif()
            get_property(dlayer GLOBAL PROPERTY MRV_LAYER_${dep})
            if(NOT "${dlayer}" STREQUAL "")
                if(dlayer GREATER layer)
                    message(FATAL_ERROR "library ${lib} (layer ${layer}) depends upward on ${dep} (layer ${dlayer})")
                endif()
                string(APPEND dot "  \"${lib}\" -> \"${dep}\";\n")
            endif()
        endforeach()
    endforeach()
    # Cycle check: depth-first walk over the recorded edges.
    foreach(lib ${libs})
        set(stack ${lib})
        set(seen "")
        while(stack)
            list(POP_BACK stack cur)
            get_property(deps GLOBAL PROPERTY MRV_DEPS_${cur})
            foreach(dep ${deps})
                if(dep STREQUAL lib)
                    message(FATAL_ERROR "dependency cycle through library ${lib}")
                endif()
                list(FIND seen ${dep} idx)
                if(idx EQUAL -1)
                    list(APPEND seen ${dep})
                    list(APPEND stack ${dep})
                endif()
            endforeach()
        endwhile()
    endforeach()
    string(APPEND dot "}\n")
    file(WRITE "${PROJECT_BINARY_DIR}/deps.dot" "${dot}")
endfunction()
