# Install rules and the Debian package.
#
#   cmake --install BUILD [--prefix DIR]    both programs, the desktop entry, the icons in the
#                                           hicolor theme, the AppStream metainfo, the manual
#                                           pages (English and Japanese), the filter's
#                                           catalogues, the copyright file
#   cpack --config BUILD/CPackConfig.cmake  the same tree as a .deb
#
# Names and texts come from res/VersionInfo.cmake and the settings of cmake/Version.cmake.

include(GNUInstallDirs)

set(KOTOAMI_RES_DIR ${CMAKE_CURRENT_LIST_DIR}/../res)
set(KOTOAMI_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(KOTOAMI_RELEASE_DATE ${KOTOAMI_VI_ReleaseDate})

# kotoami-convert brings its own install rule (cli/CMakeLists.txt).
if(KOTOAMI_GUI)
    install(TARGETS kotoami RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

# Manual pages, compressed as Debian keeps them: the filter's always, the desktop program's with
# the program; in English (res/) and in Japanese (res/ja/, installed under man/ja).
set(KOTOAMI_MAN_PAGES kotoami-convert)
if(KOTOAMI_GUI)
    list(APPEND KOTOAMI_MAN_PAGES kotoami)
endif()
set(KOTOAMI_ALL_MAN_FILES)
foreach(language IN ITEMS en ja)
    if(language STREQUAL "en")
        set(template_dir ${KOTOAMI_RES_DIR})
        set(out_dir ${KOTOAMI_GENERATED_DIR})
        set(man_dir ${CMAKE_INSTALL_MANDIR}/man1)
    else()
        set(template_dir ${KOTOAMI_RES_DIR}/${language})
        set(out_dir ${KOTOAMI_GENERATED_DIR}/${language})
        set(man_dir ${CMAKE_INSTALL_MANDIR}/${language}/man1)
    endif()
    set(KOTOAMI_MAN_FILES)
    foreach(page IN LISTS KOTOAMI_MAN_PAGES)
        set(source ${out_dir}/${page}.1)
        configure_file(${template_dir}/${page}.1.in ${source} @ONLY)
        add_custom_command(OUTPUT ${source}.gz
            COMMAND gzip -9 -n -c ${source} > ${source}.gz
            DEPENDS ${source}
            COMMENT "Compressing the manual page ${page}(1) (${language})")
        list(APPEND KOTOAMI_MAN_FILES ${source}.gz)
    endforeach()
    install(FILES ${KOTOAMI_MAN_FILES} DESTINATION ${man_dir})
    list(APPEND KOTOAMI_ALL_MAN_FILES ${KOTOAMI_MAN_FILES})
endforeach()
add_custom_target(kotoami_man_pages ALL DEPENDS ${KOTOAMI_ALL_MAN_FILES})

# The licence (LICENSE at the top of the tree is the same file with the default settings:
# tools/gen_license.cmake), and the package's machine-readable copyright file, which holds its
# text in the copyright format's form: each line indented, empty lines as " .".
configure_file(${KOTOAMI_RES_DIR}/LICENSE.in ${KOTOAMI_GENERATED_DIR}/LICENSE @ONLY)
file(READ ${KOTOAMI_GENERATED_DIR}/LICENSE KOTOAMI_LICENSE_TEXT)
string(FIND "${KOTOAMI_LICENSE_TEXT}" "Permission" KOTOAMI_LICENSE_START)
string(SUBSTRING "${KOTOAMI_LICENSE_TEXT}" ${KOTOAMI_LICENSE_START} -1 KOTOAMI_LICENSE_PARAGRAPHS)
string(STRIP "${KOTOAMI_LICENSE_PARAGRAPHS}" KOTOAMI_LICENSE_PARAGRAPHS)
string(REPLACE "\n\n" "\n.\n" KOTOAMI_LICENSE_PARAGRAPHS "${KOTOAMI_LICENSE_PARAGRAPHS}")
string(REPLACE "\n" "\n " KOTOAMI_LICENSE_PARAGRAPHS " ${KOTOAMI_LICENSE_PARAGRAPHS}")
configure_file(${KOTOAMI_RES_DIR}/copyright.in ${KOTOAMI_GENERATED_DIR}/copyright @ONLY)
install(FILES ${KOTOAMI_GENERATED_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${KOTOAMI_VI_InternalName})

if(KOTOAMI_GUI)
    configure_file(${KOTOAMI_RES_DIR}/kotoami.desktop.in
                   ${KOTOAMI_GENERATED_DIR}/${KOTOAMI_APP_ID}.desktop @ONLY)
    configure_file(${KOTOAMI_RES_DIR}/kotoami.metainfo.xml.in
                   ${KOTOAMI_GENERATED_DIR}/${KOTOAMI_APP_ID}.metainfo.xml @ONLY)
    install(FILES ${KOTOAMI_GENERATED_DIR}/${KOTOAMI_APP_ID}.desktop
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
    install(FILES ${KOTOAMI_GENERATED_DIR}/${KOTOAMI_APP_ID}.metainfo.xml
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)

    # The icon for the icon theme: the scalable image, and PNG files made at build time from the
    # drawn images (16, 32) and from the scalable one (48 and up).
    add_executable(kotoami_make_icon_pngs ${CMAKE_CURRENT_LIST_DIR}/../tools/make_icon_pngs.cpp)
    target_include_directories(kotoami_make_icon_pngs PRIVATE ${KOTOAMI_RES_DIR})
    target_link_libraries(kotoami_make_icon_pngs PRIVATE Qt6::Gui Qt6::Svg)
    kotoami_warnings(kotoami_make_icon_pngs)
    set(KOTOAMI_ICON_SIZES 16 32 48 64 128 256)
    set(KOTOAMI_ICON_DIR ${KOTOAMI_GENERATED_DIR}/icons)
    set(KOTOAMI_ICON_FILES)
    foreach(size IN LISTS KOTOAMI_ICON_SIZES)
        list(APPEND KOTOAMI_ICON_FILES ${KOTOAMI_ICON_DIR}/${size}.png)
    endforeach()
    add_custom_command(OUTPUT ${KOTOAMI_ICON_FILES}
        COMMAND kotoami_make_icon_pngs ${KOTOAMI_RES_DIR}/kotoami.svg ${KOTOAMI_ICON_DIR}
        DEPENDS kotoami_make_icon_pngs ${KOTOAMI_RES_DIR}/kotoami-16.xpm
                ${KOTOAMI_RES_DIR}/kotoami-32.xpm ${KOTOAMI_RES_DIR}/kotoami.svg
        COMMENT "Writing the application icon for the icon theme")
    add_custom_target(kotoami_icon_pngs ALL DEPENDS ${KOTOAMI_ICON_FILES})
    foreach(size IN LISTS KOTOAMI_ICON_SIZES)
        install(FILES ${KOTOAMI_ICON_DIR}/${size}.png
                DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps
                RENAME ${KOTOAMI_APP_ID}.png)
    endforeach()
    install(FILES ${KOTOAMI_RES_DIR}/kotoami.svg
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps
            RENAME ${KOTOAMI_APP_ID}.svg)
endif()

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${KOTOAMI_VI_InternalName})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR ${KOTOAMI_VI_Maker})
set(CPACK_PACKAGE_CONTACT ${KOTOAMI_CONTACT_EMAIL})
set(CPACK_PACKAGE_HOMEPAGE_URL ${KOTOAMI_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${KOTOAMI_VI_Comments_en}")
set(CPACK_PACKAGE_DESCRIPTION
    "Kotoami turns Japanese written in romaji into hiragana while you type: romaji in the
upper pane, hiragana in the lower one. It opens and saves the romaji text and saves the
hiragana to a file of its own. kotoami-convert is the same conversion as a command-line
filter.

Kotoami は、ローマ字で書かれた日本語を入力と同時にひらがなに変換します。上の欄にローマ字を入力すると、下の欄にひらがなで表示されます。kotoami-convert は同じ変換のコマンドラインフィルタです。")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KOTOAMI_VI_Maker} <${KOTOAMI_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-ipafont-gothic, qt6-translations-l10n")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
