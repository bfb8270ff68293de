# The wire vectors of the network tests (valid packets of every kind and the
# malformed ones made from them), written by their generator.
varnok_fuzz_seeds(net_packet OUTPUTS ${FUZZ_SEEDS}/base.bin
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/fixtures/net_wire.py ${FUZZ_SEEDS}
    DEPENDS ${PROJECT_SOURCE_DIR}/tests/fixtures/net_wire.py)
