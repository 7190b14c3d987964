# Version and build-time settings of the program, from one place.
#
# The version number is the project version; res/VersionInfo.cmake holds the version strings,
# cmake/VersionSettings.cmake the settings they are made of.
# kotoami_build_info is an interface target whose include folder holds KotoamiBuildInfo.h with
# all of them as C++ constants; link it wherever the version or the addresses are shown.

include(${CMAKE_CURRENT_LIST_DIR}/VersionSettings.cmake)

# kotoami_c_string(out value): value as the body of a C string literal.
function(kotoami_c_string out value)
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "\n" "\\n" value "${value}")
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

foreach(name IN ITEMS HOMEPAGE_URL CONTACT_EMAIL COPYRIGHT_HOLDER APP_ID)
    kotoami_c_string(KOTOAMI_C_${name} "${KOTOAMI_${name}}")
endforeach()
foreach(key IN ITEMS FileDescription ProductName InternalName OriginalFilename LegalCopyright
                     Comments_ja Comments_en Maker License LicenseUrl)
    kotoami_c_string(KOTOAMI_C_VI_${key} "${KOTOAMI_VI_${key}}")
endforeach()

configure_file(${CMAKE_CURRENT_LIST_DIR}/../res/KotoamiBuildInfo.h.in
               ${CMAKE_BINARY_DIR}/generated/KotoamiBuildInfo.h @ONLY)
add_library(kotoami_build_info INTERFACE)
target_include_directories(kotoami_build_info INTERFACE ${CMAKE_BINARY_DIR}/generated)
