# The build-time settings that name the program and its maker, and the version strings built
# from them (res/VersionInfo.cmake). Usable from a CMake script too (tools/gen_license.cmake).

set(KOTOAMI_HOMEPAGE_URL "https://kotoami.example.org/" CACHE STRING
    "Home page of the maker: caption of the donation dialog's button and the address it opens")
set(KOTOAMI_CONTACT_EMAIL "kotoami@example.org" CACHE STRING
    "Contact e-mail address shown in the version dialog")
set(KOTOAMI_COPYRIGHT_HOLDER "The Kotoami authors" CACHE STRING
    "Copyright holder named in the copyright line")
set(KOTOAMI_SCREENSHOT_URL "${KOTOAMI_HOMEPAGE_URL}screenshot.png" CACHE STRING
    "Where the AppStream metainfo finds the screenshot docs/screenshot.png")
set(KOTOAMI_APP_ID "org.example.kotoami" CACHE STRING
    "Reverse-DNS application id: name of the desktop entry and the AppStream metainfo")

include(${CMAKE_CURRENT_LIST_DIR}/../res/VersionInfo.cmake)
