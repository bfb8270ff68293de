# The parser tables are made at build time by bison from JavaGrammar.y, into
# the build tree: generated/script/compiler/JavaGrammar.cpp and its header of
# token codes, included as "script/compiler/JavaGrammar.h".
find_package(BISON 3.0 REQUIRED)
set(grammar_out ${CMAKE_BINARY_DIR}/generated/script/compiler)
file(MAKE_DIRECTORY ${grammar_out})
bison_target(JavaGrammar ${CMAKE_CURRENT_SOURCE_DIR}/compiler/JavaGrammar.y
             ${grammar_out}/JavaGrammar.cpp
             DEFINES_FILE ${grammar_out}/JavaGrammar.h
             COMPILE_FLAGS "-Wall -Werror")
target_sources(script PRIVATE ${BISON_JavaGrammar_OUTPUT_SOURCE})
target_include_directories(script PUBLIC ${CMAKE_BINARY_DIR}/generated)
# The skeleton keeps a label for parsers that allocate their own stacks.
set_source_files_properties(${BISON_JavaGrammar_OUTPUT_SOURCE} PROPERTIES
                            COMPILE_OPTIONS "-Wno-unused-label")
