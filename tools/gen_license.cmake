# Writes the licence with the copyright line of res/VersionInfo.cmake:
#
#   cmake -DOUT=LICENSE -P tools/gen_license.cmake
#
# LICENSE at the top of the tree is its output with the default settings; the build writes the
# installed copy with the settings of the build (cmake/Install.cmake).
if(NOT OUT)
    message(FATAL_ERROR "usage: cmake -DOUT=FILE -P tools/gen_license.cmake")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/VersionSettings.cmake)
configure_file(${CMAKE_CURRENT_LIST_DIR}/../res/LICENSE.in ${OUT} @ONLY)
