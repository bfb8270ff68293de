# The demo's script sources, the script corpus (programs the machine runs and
# those it refuses) and the sources the fuzzer once found wanting.
file(GLOB sources CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/demo/system/src/*.java
     ${PROJECT_SOURCE_DIR}/demo/frontend/src/*.java
     ${PROJECT_SOURCE_DIR}/tests/script/corpus/*.java
     ${PROJECT_SOURCE_DIR}/tests/script/corpus/refused/*.java
     ${PROJECT_SOURCE_DIR}/tests/script/corpus/twin/script/*.java
     ${PROJECT_SOURCE_DIR}/tests/fixtures/findings/script_source/*.java)
varnok_fuzz_seed_copies(script_source ${sources})
