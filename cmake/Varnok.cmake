# Helpers shared by the source, test and benchmark folders.

# The environment every test runs in: headless video and sound through the
# libraries' own switches.
set(VARNOK_TEST_ENV
    "SDL_VIDEODRIVER=offscreen"
    "SDL_AUDIODRIVER=dummy"
    "ALSOFT_DRIVERS=null"
    "LIBGL_ALWAYS_SOFTWARE=1")
if(VARNOK_TSAN)
    list(APPEND VARNOK_TEST_ENV "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/tsan.supp")
endif()

# varnok_library(<name> [DEPS <targets>...] [PUBLIC_LIBS <libs>...])
# One static library from every .cpp below the folder of the calling CMakeLists.
function(varnok_library name)
    cmake_parse_arguments(ARG "" "" "DEPS;PUBLIC_LIBS;EXCLUDE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    foreach(ex IN LISTS ARG_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX "${ex}")
    endforeach()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_PUBLIC_LIBS})
endfunction()

# varnok_executable(<name> <sources>...)
# An executable that takes the system's operator new and delete and the
# library's start-up and shutdown. They live in object libraries so the linker
# can never leave them out of a program.
function(varnok_executable name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE platform_new platform_startup platform)
endfunction()

# varnok_test(<name> SOURCES <files>... LIBS <targets>... [LABELS <labels>...] [SANITIZE])
# A GoogleTest binary; each test case becomes one ctest test, run in its own
# process with the headless environment. SANITIZE also builds and runs it in
# the sanitizer tree (label "sanitize").
function(varnok_test name)
    cmake_parse_arguments(ARG "SANITIZE" "" "SOURCES;LIBS;LABELS" ${ARGN})
    if(VARNOK_SANITIZE AND NOT ARG_SANITIZE)
        return()
    endif()
    set(labels ${ARG_LABELS})
    if(ARG_SANITIZE)
        list(APPEND labels sanitize)
    endif()
    varnok_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/own_heap_test.cpp)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} test_support GTest::gmock GTest::gtest)
    set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    file(MAKE_DIRECTORY ${workdir})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${workdir}
        DISCOVERY_TIMEOUT 60
        NO_PRETTY_VALUES)
    # The environment and the labels are lists, which the discovery script
    # flattens into separate arguments (losing every property after them), so
    # they are set on the discovered tests by a file that ctest reads after
    # the discovered list.
    set(properties ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
    file(WRITE ${properties}
        "if(DEFINED ${name}_TESTS)\n"
        "    set_tests_properties(\${${name}_TESTS} PROPERTIES\n"
        "        ENVIRONMENT \"${VARNOK_TEST_ENV}\" LABELS \"${labels}\" TIMEOUT 300)\n"
        "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${properties})
endfunction()

# varnok_test_folder(<folder> LIBS <targets>... [SANITIZE])
# One test binary "test_<folder>" from every *_test.cpp in tests/<folder>/.
function(varnok_test_folder folder)
    cmake_parse_arguments(ARG "SANITIZE" "" "LIBS;LABELS" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
    string(REPLACE "/" "_" tname "test_${folder}")
    set(extra)
    if(ARG_SANITIZE)
        set(extra SANITIZE)
    endif()
    varnok_test(${tname} SOURCES ${sources} LIBS ${ARG_LIBS} LABELS ${ARG_LABELS} ${extra})
endfunction()

# varnok_benchmark(<name> <sources>... LIBS <targets>...)
function(varnok_benchmark name)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    varnok_executable(${name} ${ARG_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()

# Content rules: fixtures and packages are made at build time into the build
# tree by our own tools, never checked in.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# varnok_pattern_file(<output> SIZE <bytes>)
# A file of patterned bytes (tests/fixtures/make_pattern.py gives the formula).
function(varnok_pattern_file output)
    cmake_parse_arguments(ARG "" "SIZE" "" ${ARGN})
    set(generator ${PROJECT_SOURCE_DIR}/tests/fixtures/make_pattern.py)
    add_custom_command(OUTPUT ${output}
        COMMAND ${Python3_EXECUTABLE} ${generator} ${ARG_SIZE} ${output}
        DEPENDS ${generator}
        COMMENT "Patterned file ${output}"
        VERBATIM)
endfunction()

# varnok_package(<target> MANIFEST <file> OUTPUT <file> [DEPENDS <files or targets>...])
# Builds a ".rpk" package with rpkwrite. The manifest is copied beside the
# output first, so its "data=file:" paths name files of the build tree (such as
# generated ones, listed in DEPENDS).
function(varnok_package target)
    cmake_parse_arguments(ARG "" "MANIFEST;OUTPUT" "DEPENDS" ${ARGN})
    get_filename_component(folder ${ARG_OUTPUT} DIRECTORY)
    get_filename_component(manifestName ${ARG_MANIFEST} NAME)
    set(manifest ${folder}/${manifestName})
    configure_file(${ARG_MANIFEST} ${manifest} COPYONLY)
    add_custom_command(OUTPUT ${ARG_OUTPUT}
        COMMAND rpkwrite ${manifest} ${ARG_OUTPUT}
        DEPENDS rpkwrite ${manifest} ${ARG_DEPENDS}
        COMMENT "Package ${ARG_OUTPUT}"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT})
endfunction()

# varnok_script_package(<target> OUTPUT_DIR <dir> MANIFEST <file> SOURCES <folder>)
# A system package of the demo's system classes beside the script classes in
# <folder>, built by scriptpack into <dir>/system.rpk. Its manifest is the
# demo's followed by <file>, which lists the added classes under "lang".
function(varnok_script_package target)
    cmake_parse_arguments(ARG "" "OUTPUT_DIR;MANIFEST;SOURCES" "" ${ARGN})
    set(demo ${PROJECT_SOURCE_DIR}/demo/system)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                 ${demo}/system.manifest ${ARG_MANIFEST})
    file(READ ${demo}/system.manifest base)
    file(READ ${ARG_MANIFEST} added)
    file(MAKE_DIRECTORY ${ARG_OUTPUT_DIR})
    set(manifest ${ARG_OUTPUT_DIR}/system.manifest)
    file(CONFIGURE OUTPUT ${manifest} CONTENT "${base}${added}" @ONLY)
    file(GLOB sources CONFIGURE_DEPENDS ${demo}/src/*.java ${ARG_SOURCES}/*.java)
    add_custom_command(OUTPUT ${ARG_OUTPUT_DIR}/system.rpk
        COMMAND scriptpack ${manifest} ${ARG_OUTPUT_DIR} ${demo}/src ${ARG_SOURCES}
        DEPENDS scriptpack ${manifest} ${sources}
        COMMENT "Script classes into ${ARG_OUTPUT_DIR}/system.rpk"
        VERBATIM)
    add_custom_target(${target} ALL DEPENDS ${ARG_OUTPUT_DIR}/system.rpk)
endfunction()

# varnok_road_network(<output> DESCRIPTION <file> [LISTING <file>] [DEPENDS <files>...])
# A road network file written by roadnetwrite from a text description; with
# LISTING also its roadnetdump.py listing.
function(varnok_road_network output)
    cmake_parse_arguments(ARG "" "DESCRIPTION;LISTING" "DEPENDS" ${ARGN})
    add_custom_command(OUTPUT ${output}
        COMMAND roadnetwrite ${ARG_DESCRIPTION} ${output}
        DEPENDS roadnetwrite ${ARG_DESCRIPTION} ${ARG_DEPENDS}
        COMMENT "Road network ${output}"
        VERBATIM)
    if(ARG_LISTING)
        set(dump ${PROJECT_SOURCE_DIR}/tools/roadnetdump.py)
        add_custom_command(OUTPUT ${ARG_LISTING}
            COMMAND ${Python3_EXECUTABLE} ${dump} ${output} ${ARG_LISTING}
            DEPENDS ${dump} ${output}
            COMMENT "Road network listing ${ARG_LISTING}"
            VERBATIM)
    endif()
endfunction()

# varnok_walk_networks(<output> DESCRIPTION <file>)
# The walk network texts of a text description, one "key;text" line each,
# written by walkwrite.
function(varnok_walk_networks output)
    cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
    add_custom_command(OUTPUT ${output}
        COMMAND walkwrite ${ARG_DESCRIPTION} ${output}
        DEPENDS walkwrite ${ARG_DESCRIPTION}
        COMMENT "Walk networks ${output}"
        VERBATIM)
endfunction()

# varnok_road_grid(<output> SEED <n> SIZE <n> <m>)
# The road network of a seeded random city grid (tests/fixtures/make_road_grid.py).
function(varnok_road_grid output)
    cmake_parse_arguments(ARG "" "SEED" "SIZE" ${ARGN})
    set(generator ${PROJECT_SOURCE_DIR}/tests/fixtures/make_road_grid.py)
    set(description ${output}.roads)
    add_custom_command(OUTPUT ${description}
        COMMAND ${Python3_EXECUTABLE} ${generator} ${ARG_SEED} ${ARG_SIZE} ${description}
        DEPENDS ${generator}
        COMMENT "Road grid ${description}"
        VERBATIM)
    varnok_road_network(${output} DESCRIPTION ${description})
endfunction()

# varnok_skeleton(<output> SOURCE <file>)
# A skeleton text file written by tools/skeletonwrite.py from a skeleton source.
function(varnok_skeleton output)
    cmake_parse_arguments(ARG "" "SOURCE" "" ${ARGN})
    set(writer ${PROJECT_SOURCE_DIR}/tools/skeletonwrite.py)
    add_custom_command(OUTPUT ${output}
        COMMAND ${Python3_EXECUTABLE} ${writer} ${ARG_SOURCE} ${output}
        DEPENDS ${writer} ${ARG_SOURCE}
        COMMENT "Skeleton ${output}"
        VERBATIM)
endfunction()

# varnok_clip(<output> SOURCE <file> SKELETON <file>)
# An animation clip written by tools/clipwrite.py from a clip source, its
# positions scaled by the bone lengths of the skeleton file.
function(varnok_clip output)
    cmake_parse_arguments(ARG "" "SOURCE;SKELETON" "" ${ARGN})
    set(writer ${PROJECT_SOURCE_DIR}/tools/clipwrite.py)
    add_custom_command(OUTPUT ${output}
        COMMAND ${Python3_EXECUTABLE} ${writer} ${ARG_SOURCE} ${ARG_SKELETON} ${output}
        DEPENDS ${writer} ${ARG_SOURCE} ${ARG_SKELETON}
        COMMENT "Animation clip ${output}"
        VERBATIM)
endfunction()
