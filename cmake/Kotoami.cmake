# Shared build settings: warnings, sanitizers and the test helper.

if(KOTOAMI_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Coverage for libFuzzer in every library the fuzz targets link (tests/fuzz).
if(KOTOAMI_FUZZ)
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# kotoami_warnings(target): the project's warning set on one target.
function(kotoami_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                             -Wno-sign-conversion)
    if(KOTOAMI_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# kotoami_add_test(name SOURCES ... LIBS ... [GUI] [PROPERTIES name value ...]): a GoogleTest
# binary registered with CTest, PROPERTIES set on each of its tests (TIMEOUT 600, say). GUI
# tests bring their own main (tests/support), which selects the offscreen platform and a private
# settings folder before the QApplication exists.
function(kotoami_add_test name)
    cmake_parse_arguments(T "GUI" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
    if(NOT TARGET GTest::gtest)
        find_package(GTest REQUIRED)
    endif()
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
    if(EMSCRIPTEN)
        # Under Node.js (cmake/WasmGoogleTest.cmake): exceptions caught, memory that grows, the
        # binary inside the script (Emscripten 3.1 would fetch() a separate one, which Node.js 18
        # and later has but cannot take a file path).
        target_compile_options(${name} PRIVATE ${KOTOAMI_WASM_TEST_OPTIONS})
        target_link_options(${name} PRIVATE ${KOTOAMI_WASM_TEST_OPTIONS} -sALLOW_MEMORY_GROWTH=1
                                           -sSINGLE_FILE=1)
    endif()
    if(NOT T_GUI)
        target_link_libraries(${name} PRIVATE GTest::gtest_main)
    endif()
    kotoami_warnings(${name})
    include(GoogleTest)
    if(T_PROPERTIES)
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120 PROPERTIES ${T_PROPERTIES})
    else()
        gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120)
    endif()
endfunction()

# kotoami_product_target(target): settings of the libraries and programs that ship (not of the
# tests). No implicit conversion between QString and 8-bit strings: interface texts come in as
# UTF-8 on purpose (QStringLiteral, u"", QString::fromUtf8), and code page 932 bytes are never
# read as UTF-8 by accident.
function(kotoami_product_target target)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII)
endfunction()
