# ktx_add_unit_test(<name> SOURCES <files...> [LIBS <libs...>])
# One test program per folder; each test is registered with ctest by discovery. Each program
# runs in a temporary folder of its own (tests/support/PrivateTempFolder.cpp).
function(ktx_add_unit_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/PrivateTempFolder.cpp)
    target_link_libraries(${name} PRIVATE ktcore ktx_test_support GTest::gtest GTest::gtest_main
                          ${ARG_LIBS})
    gtest_discover_tests(${name}
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
        DISCOVERY_TIMEOUT 60)
endfunction()
