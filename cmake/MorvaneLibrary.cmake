# Declares the project's libraries, programs and test executables, and checks the structure.
#
# Every library states its layer; a library may depend only on libraries of a lower layer, or on
# a library of its own layer that it names in SAME_LAYER. Outside packages with a rule (see
# morvane_package in cmake/Dependencies.cmake) may be named in EXTERNAL_* only by the libraries the
# rule lets use them, and no other library's files may include their headers. Every library folder
# has a README.md. Static libraries hide dependency cycles from CMake, so the checks run here, at
# the end of the configure (morvane_check_layers), which also writes the dependency graph to
# deps.dot in the build folder. docs/architecture.md explains the rules.
#
# Layers, lowest first:
#   0 platform layers (Libraries/Platform/Sources/<Area>)
#   1 foundation (Base, TQLibBase, GPUCommon, ZelConnectNetworkLib)
#   2 services (GPUService, GPUService2)
#   3 players, engine, mapping core (Players, Engine, TQLibCore)
#   4 model
#   5 application core
#   6 user interface
#   7 programs, plug-ins and tools
#   8 test support and tests

set_property(GLOBAL PROPERTY MRV_LIBRARIES "")
set_property(GLOBAL PROPERTY MRV_PACKAGES "")

# morvane_package(NAME TARGETS target... INCLUDES regex [USERS regex...] [FROM_LAYER n]
#                 [GUARD_HEADERS_IN folder...])
# An outside package with a rule: the imported TARGETS that stand for it, the INCLUDES pattern its
# headers match (what follows "#include <" or "#include \""), and who may use it: libraries whose name
# matches one of USERS, and every library from layer FROM_LAYER up. Tests, benchmarks and tools are
# not libraries and may link what they exercise. With GUARD_HEADERS_IN (the folders the package's
# headers are installed in, such as /usr/include/GL), every library the rule keeps out compiles with a folder of stand-in
# headers of the same names first on its include path: an include the configure's scan cannot see
# (one made by a macro, or one through a header of ours) then stops the compile at that include with
# a message naming the rule.
function(morvane_package name)
    cmake_parse_arguments(A "" "INCLUDES;FROM_LAYER" "TARGETS;USERS;GUARD_HEADERS_IN" ${ARGN})
    set_property(GLOBAL PROPERTY MRV_PACKAGE_GUARD_${name} ${A_GUARD_HEADERS_IN})
    set_property(GLOBAL APPEND PROPERTY MRV_PACKAGES ${name})
    set_property(GLOBAL PROPERTY MRV_PACKAGE_TARGETS_${name} ${A_TARGETS})
    set_property(GLOBAL PROPERTY MRV_PACKAGE_INCLUDES_${name} "${A_INCLUDES}")
    set_property(GLOBAL PROPERTY MRV_PACKAGE_USERS_${name} ${A_USERS})
    set_property(GLOBAL PROPERTY MRV_PACKAGE_FROM_LAYER_${name} "${A_FROM_LAYER}")
endfunction()

# morvane_library(NAME LAYER n DIRS dir... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [SAME_LAYER lib...]
#                 [EXTERNAL_PUBLIC ...] [EXTERNAL_PRIVATE ...] [INCLUDE_DIRS ...] [EXCLUDE regex...])
# Sources are every .cpp/.c below DIRS (searched recursively; a folder named Tests is skipped).
# Headers are included relative to INCLUDE_DIRS (normally the library's Sources folder).
# SAME_LAYER names the dependencies of the library's own layer that it is allowed.
# EXTERNAL_PUBLIC/EXTERNAL_PRIVATE are the outside packages the library uses (imported targets).
function(morvane_library name)
    cmake_parse_arguments(A "" "LAYER"
        "DIRS;PUBLIC_DEPS;PRIVATE_DEPS;SAME_LAYER;EXTERNAL_PUBLIC;EXTERNAL_PRIVATE;INCLUDE_DIRS;EXCLUDE" ${ARGN})
    if("${A_LAYER}" STREQUAL "" OR NOT A_LAYER MATCHES "^[0-8]$")
        message(FATAL_ERROR "library ${name}: LAYER must be a number from 0 to 8")
    endif()
    if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/README.md")
        message(FATAL_ERROR "library ${name} has no README.md in ${CMAKE_CURRENT_SOURCE_DIR} "
            "(what it owns, what it may use, which thread runs its code, main headers, test fixtures)")
    endif()
    set(srcs "")
    set(files "")
    foreach(d ${A_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS
             "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.c")
        list(APPEND srcs ${found})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${d}/*.h")
        list(APPEND files ${found})
    endforeach()
    list(FILTER srcs EXCLUDE REGEX "/Tests/")
    list(FILTER files EXCLUDE REGEX "/Tests/")
    foreach(rx ${A_EXCLUDE})
        list(FILTER srcs EXCLUDE REGEX "${rx}")
        list(FILTER files EXCLUDE REGEX "${rx}")
    endforeach()
    list(APPEND files ${srcs})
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
    set_property(GLOBAL PROPERTY MRV_INCLUDE_DIRS_${name} ${incs})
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
    set_property(GLOBAL PROPERTY MRV_SAME_LAYER_${name} ${A_SAME_LAYER})
    set_property(GLOBAL PROPERTY MRV_EXTERNAL_${name} ${A_EXTERNAL_PUBLIC} ${A_EXTERNAL_PRIVATE})
    set_property(GLOBAL PROPERTY MRV_FILES_${name} ${files})
endfunction()

# Test programs compile their sources in batches (a unity build): GoogleTest, the toolkit and the
# model headers are then read, and their inline code generated, once per batch of eight sources
# instead of once per source, which takes a test program about a third of the compile time. A source
# whose file-local names clash with another's in its batch is named in NO_BATCH and compiled alone.
# Off by default, so that a plain build compiles each test source alone; CI (.ci/run) builds batched,
# so a new source that clashes in its batch fails there and goes into NO_BATCH.
option(MRV_BATCH_TESTS "Compile the test programs' sources in batches of eight (unity build)" OFF)

# morvane_tests(NAME DIRS dir... DEPS lib... [LABELS gui] [EXTERNAL ...] [EXCLUDE regex...]
#               [NO_BATCH regex...])
# One GoogleTest executable from every .cpp below DIRS, registered with CTest.
function(morvane_tests name)
    cmake_parse_arguments(A "" "" "DIRS;DEPS;LABELS;EXTERNAL;EXCLUDE;NO_BATCH" ${ARGN})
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
    if(MRV_BATCH_TESTS)
        set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
        # A type of a file-local namespace used by a test class is what every fixture does; in a
        # batch the compiler sees it as coming from an included file and would warn.
        target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
        foreach(rx ${A_NO_BATCH})
            set(alone ${srcs})
            list(FILTER alone INCLUDE REGEX "${rx}")
            set_source_files_properties(${alone} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endforeach()
    endif()
    target_compile_definitions(${name} PRIVATE
        MRV_SOURCE_DIR="${PROJECT_SOURCE_DIR}" MRV_BINARY_DIR="${PROJECT_BINARY_DIR}")
    # A test that hangs (a peer's library deadlocked in a teardown) fails after ten minutes instead
    # of holding the whole run; the slowest window tests take about two on a loaded machine.
    set(props PROPERTIES TIMEOUT 600)
    if(A_LABELS)
        list(APPEND props LABELS "${A_LABELS}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
        WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}" ${props})
endfunction()

# morvane_bench(NAME SOURCES file... DEPS lib... [INCLUDE_DIRS dir...])
# A Google Benchmark program (not registered with CTest); nothing without Google Benchmark. SOURCES
# are relative to the calling folder and may be glob patterns; no source found, no program.
function(morvane_bench name)
    cmake_parse_arguments(A "" "" "SOURCES;DEPS;INCLUDE_DIRS" ${ARGN})
    if(NOT TARGET benchmark::benchmark)
        return()
    endif()
    set(srcs "")
    foreach(pattern ${A_SOURCES})
        file(GLOB found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
        list(APPEND srcs ${found})
    endforeach()
    if(NOT srcs)
        return()
    endif()
    add_executable(${name} ${srcs})
    if(A_INCLUDE_DIRS)
        target_include_directories(${name} PRIVATE ${A_INCLUDE_DIRS})
    endif()
    target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()

# morvane_load_first(TARGET soname...)
# Loads the named libraries first, in that order, when the program starts. The dynamic loader looks
# each symbol a library refers to up along all the loaded libraries in load order (the program's own
# libraries first, theirs breadth first after them), its own symbols too; a program with some two
# hundred libraries spends most of its time before main in these walks, the longest for the
# libraries loaded last. Naming first the libraries that most lookups end in shortens them (the
# program's symbols stay first: it is always searched before its libraries). A name not installed
# is left out; which library wins when two define a symbol changes only for the copies of inline
# template code and type information the C++ libraries all carry.
function(morvane_load_first target)
    set(paths "")
    foreach(soname ${ARGN})
        string(MAKE_C_IDENTIFIER "MRV_LOAD_FIRST_${soname}" variable)
        find_library(${variable} NAMES "${soname}")
        if(${variable})
            list(APPEND paths "${${variable}}")
        endif()
    endforeach()
    if(paths)
        target_link_options(${target} PRIVATE "LINKER:--push-state,--no-as-needed" ${paths} "LINKER:--pop-state")
    endif()
endfunction()

# morvane_add_folders(folder...)
# Adds the listed folders in order. A listed folder must exist and have a CMakeLists.txt; a folder
# directly below Libraries/ or Products/ (or one or two below Utils/) that has one must be listed (a new library folder is added
# by adding it to the list in the top CMakeLists.txt).
function(morvane_add_folders)
    foreach(folder ${ARGN})
        if(NOT EXISTS "${PROJECT_SOURCE_DIR}/${folder}/CMakeLists.txt")
            message(FATAL_ERROR "folder ${folder} is listed in the top CMakeLists.txt but "
                "${folder}/CMakeLists.txt does not exist: remove it from the list or add the folder")
        endif()
    endforeach()
    file(GLOB present RELATIVE "${PROJECT_SOURCE_DIR}"
         "${PROJECT_SOURCE_DIR}/Libraries/*/CMakeLists.txt" "${PROJECT_SOURCE_DIR}/Products/*/CMakeLists.txt"
         "${PROJECT_SOURCE_DIR}/Utils/*/CMakeLists.txt" "${PROJECT_SOURCE_DIR}/Utils/*/*/CMakeLists.txt")
    foreach(file ${present})
        get_filename_component(folder "${file}" DIRECTORY)
        if(NOT folder IN_LIST ARGN)
            message(FATAL_ERROR "folder ${folder} has a CMakeLists.txt but is not listed in the top "
                "CMakeLists.txt: add it to MRV_FOLDERS in layer order")
        endif()
    endforeach()
    foreach(folder ${ARGN})
        add_subdirectory(${folder})
    endforeach()
endfunction()

# Whether `lib` (at `layer`) may use the outside package `pkg`.
function(_morvane_may_use pkg lib layer out)
    get_property(users GLOBAL PROPERTY MRV_PACKAGE_USERS_${pkg})
    get_property(from GLOBAL PROPERTY MRV_PACKAGE_FROM_LAYER_${pkg})
    set(ok FALSE)
    if(NOT "${from}" STREQUAL "" AND NOT layer LESS from)
        set(ok TRUE)
    endif()
    foreach(rx ${users})
        if(lib MATCHES "${rx}")
            set(ok TRUE)
        endif()
    endforeach()
    set(${out} ${ok} PARENT_SCOPE)
endfunction()

# The library that owns each of the libraries' files (by absolute path), and each header's path
# relative to its library's include folders, for the include check below.
function(_morvane_index_headers libs)
    foreach(lib ${libs})
        get_property(files GLOBAL PROPERTY MRV_FILES_${lib})
        get_property(dirs GLOBAL PROPERTY MRV_INCLUDE_DIRS_${lib})
        set(incs "")
        foreach(d ${dirs})
            cmake_path(NORMAL_PATH d)
            string(REGEX REPLACE "/$" "" d "${d}")
            list(APPEND incs "${d}")
        endforeach()
        foreach(f ${files})
            cmake_path(NORMAL_PATH f)
            set_property(GLOBAL APPEND PROPERTY MRV_OWNER_${f} ${lib})
            if(NOT f MATCHES "[.]h$")
                continue()
            endif()
            foreach(d ${incs})
                string(FIND "${f}" "${d}/" at)
                if(at EQUAL 0)
                    string(LENGTH "${d}/" n)
                    string(SUBSTRING "${f}" ${n} -1 rel)
                    set_property(GLOBAL APPEND PROPERTY MRV_HEADER_${rel} ${lib})
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

# Every include line of every library's files: one of our headers may be included only by its own
# library and the libraries that depend on it (directly or not), and an outside package's header
# (quoted or not) only where its rule allows the package. A quoted include is looked for beside the
# including file first, then in the include folders, as the compiler does.
function(_morvane_check_includes)
    get_property(libs GLOBAL PROPERTY MRV_LIBRARIES)
    _morvane_index_headers("${libs}")
    foreach(lib ${libs})
        get_property(layer GLOBAL PROPERTY MRV_LAYER_${lib})
        # The library and everything it depends on, directly or not.
        set(reach ${lib})
        set(stack ${lib})
        while(stack)
            list(POP_BACK stack cur)
            get_property(deps GLOBAL PROPERTY MRV_DEPS_${cur})
            foreach(dep ${deps})
                if(NOT dep IN_LIST reach)
                    list(APPEND reach ${dep})
                    list(APPEND stack ${dep})
                endif()
            endforeach()
        endwhile()
        get_property(forbidden GLOBAL PROPERTY MRV_PACKAGE_FORBIDDEN_${lib})
        get_property(files GLOBAL PROPERTY MRV_FILES_${lib})
        foreach(f ${files})
            file(STRINGS "${f}" hits REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
            if(NOT hits)
                continue()
            endif()
            cmake_path(NORMAL_PATH f)
            get_filename_component(here "${f}" DIRECTORY)
            foreach(hit ${hits})
                if(NOT hit MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
                    continue()
                endif()
                set(quote "${CMAKE_MATCH_1}")
                set(path "${CMAKE_MATCH_2}")
                set(owners "")
                if(quote STREQUAL "\"")
                    set(beside "${here}/${path}")
                    if(path MATCHES "[.][.]?/")
                        cmake_path(NORMAL_PATH beside)
                    endif()
                    get_property(owners GLOBAL PROPERTY MRV_OWNER_${beside})
                endif()
                if(NOT owners)
                    get_property(owners GLOBAL PROPERTY MRV_HEADER_${path})
                endif()
                string(STRIP "${hit}" line)
                if(owners)
                    set(ok FALSE)
                    foreach(o ${owners})
                        if(o IN_LIST reach)
                            set(ok TRUE)
                        endif()
                    endforeach()
                    if(NOT ok)
                        list(GET owners 0 owner)
                        get_property(olayer GLOBAL PROPERTY MRV_LAYER_${owner})
                        if(olayer GREATER layer)
                            set(why "a layer-${olayer} library above ${lib} (layer ${layer})")
                        else()
                            set(why "a library ${lib} (layer ${layer}) does not depend on")
                        endif()
                        message(FATAL_ERROR "${f} (library ${lib}) has \"${line}\": that header belongs to "
                            "${owner}, ${why}. A library includes only its own headers and those of the "
                            "libraries it depends on (rule: the library graph, docs/architecture.md)")
                    endif()
                else()
                    foreach(pkg ${forbidden})
                        get_property(inc GLOBAL PROPERTY MRV_PACKAGE_INCLUDES_${pkg})
                        if(path MATCHES "^(${inc})")
                            message(FATAL_ERROR "${f} (library ${lib}, layer ${layer}) has \"${line}\": ${pkg} "
                                "is not allowed in ${lib}; go through the adapter interfaces of the foundation "
                                "(rule: morvane_package(${pkg}) in cmake/Dependencies.cmake)")
                        endif()
                    endforeach()
                endif()
            endforeach()
        endforeach()
    endforeach()
endfunction()

# The stand-in headers of the packages with GUARD_HEADERS_IN, one folder per package in the build
# folder, first on the include path of every library with sources that the package's rule keeps out.
function(_morvane_guard_packages)
    get_property(libs GLOBAL PROPERTY MRV_LIBRARIES)
    get_property(packages GLOBAL PROPERTY MRV_PACKAGES)
    foreach(pkg ${packages})
        get_property(roots GLOBAL PROPERTY MRV_PACKAGE_GUARD_${pkg})
        if(NOT roots)
            continue()
        endif()
        get_property(inc GLOBAL PROPERTY MRV_PACKAGE_INCLUDES_${pkg})
        set(stubs "${PROJECT_BINARY_DIR}/guarded-headers/${pkg}")
        foreach(root ${roots})
            # A root is a folder of the package's headers, such as /usr/include/GL: its headers are
            # included with the folder's name in front.
            get_filename_component(parent "${root}" DIRECTORY)
            file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${parent}" "${root}/*.h")
            list(FILTER found INCLUDE REGEX "^(${inc})")
            foreach(rel ${found})
                file(CONFIGURE OUTPUT "${stubs}/${rel}" CONTENT
                    "#error \"${rel}: ${pkg} is not allowed in this library; go through the adapter interfaces of the foundation (rule: morvane_package(${pkg}) in cmake/Dependencies.cmake)\"\n")
            endforeach()
        endforeach()
        foreach(lib ${libs})
            get_property(layer GLOBAL PROPERTY MRV_LAYER_${lib})
            get_target_property(type ${lib} TYPE)
            _morvane_may_use(${pkg} ${lib} ${layer} allowed)
            if(NOT allowed AND NOT type STREQUAL "INTERFACE_LIBRARY")
                target_include_directories(${lib} BEFORE PRIVATE "${stubs}")
            endif()
        endforeach()
    endforeach()
endfunction()

function(morvane_check_layers)
    get_property(libs GLOBAL PROPERTY MRV_LIBRARIES)
    get_property(packages GLOBAL PROPERTY MRV_PACKAGES)
    set(dot "digraph deps {\n  rankdir=BT;\n  node [shape=box, fontname=\"Helvetica\"];\n")
    foreach(lib ${libs})
        get_property(layer GLOBAL PROPERTY MRV_LAYER_${lib})
        get_property(deps GLOBAL PROPERTY MRV_DEPS_${lib})
        get_property(same GLOBAL PROPERTY MRV_SAME_LAYER_${lib})
        string(APPEND dot "  \"${lib}\" [label=\"${lib}\\n(layer ${layer})\"];\n")
        foreach(dep ${same})
            if(NOT dep IN_LIST deps)
                message(FATAL_ERROR "library ${lib} names ${dep} in SAME_LAYER but does not depend on it")
            endif()
        endforeach()
        foreach(dep ${deps})
            if(NOT TARGET ${dep})
                message(FATAL_ERROR "library ${lib} depends on unknown target ${dep}")
            endif()
            get_property(dlayer GLOBAL PROPERTY MRV_LAYER_${dep})
            if("${dlayer}" STREQUAL "")
                message(FATAL_ERROR "library ${lib} names ${dep} as a library dependency, but ${dep} is "
                    "not declared with morvane_library (outside packages go in EXTERNAL_PUBLIC/EXTERNAL_PRIVATE)")
            endif()
            if(dlayer GREATER layer)
                message(FATAL_ERROR "library ${lib} (layer ${layer}) depends upward on ${dep} (layer ${dlayer})")
            endif()
            if(dlayer EQUAL layer AND NOT dep IN_LIST same)
                message(FATAL_ERROR "library ${lib} (layer ${layer}) depends on ${dep} of the same layer "
                    "without naming it in SAME_LAYER")
            endif()
            string(APPEND dot "  \"${lib}\" -> \"${dep}\";\n")
        endforeach()
        # Outside packages the library names.
        get_property(externals GLOBAL PROPERTY MRV_EXTERNAL_${lib})
        foreach(pkg ${packages})
            _morvane_may_use(${pkg} ${lib} ${layer} allowed)
            get_property(targets GLOBAL PROPERTY MRV_PACKAGE_TARGETS_${pkg})
            foreach(t ${targets})
                if(t IN_LIST externals AND NOT allowed)
                    message(FATAL_ERROR "library ${lib} (layer ${layer}) links ${t}, but ${pkg} is not "
                        "allowed there (rule: morvane_package(${pkg}) in cmake/Dependencies.cmake)")
                endif()
            endforeach()
            if(NOT allowed)
                set_property(GLOBAL APPEND PROPERTY MRV_PACKAGE_FORBIDDEN_${lib} ${pkg})
            endif()
        endforeach()
    endforeach()
    _morvane_check_includes()
    _morvane_guard_packages()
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
    # Written only when it changes, so that the graph picture is not remade on every configure.
    file(CONFIGURE OUTPUT "${PROJECT_BINARY_DIR}/deps.dot" CONTENT "${dot}" @ONLY)
endfunction()
