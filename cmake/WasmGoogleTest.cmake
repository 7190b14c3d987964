# GoogleTest for the WebAssembly build: built with Emscripten from the sources of Debian's
# googletest package (no threads), so that the engine's tests run under Node.js, the emulator
# that Emscripten's toolchain file names (CMAKE_CROSSCOMPILING_EMULATOR).
set(KOTOAMI_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources")
if(NOT EXISTS ${KOTOAMI_GOOGLETEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "No GoogleTest sources in ${KOTOAMI_GOOGLETEST_SOURCE} "
                        "(apt-get install googletest)")
endif()
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# The tests expect exceptions to be caught (EXPECT_THROW), which Emscripten leaves off unless
# asked; only the test binaries and GoogleTest are built so, the shipped module is not.
set(KOTOAMI_WASM_TEST_OPTIONS -fexceptions)
add_subdirectory(${KOTOAMI_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE ${KOTOAMI_WASM_TEST_OPTIONS})
endforeach()
