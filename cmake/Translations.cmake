# Qt Linguist catalogues, built with lrelease at build time (Debian: qt6-l10n-tools) and
# embedded as Qt resources, without Qt's LinguistTools CMake package.

find_program(KOTOAMI_LRELEASE NAMES lrelease lrelease-qt6
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin REQUIRED)
find_program(KOTOAMI_LUPDATE NAMES lupdate lupdate-qt6
             HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" /usr/lib/qt6/bin REQUIRED)

# The folders (from the top of the tree) whose sources hold the texts of the interface catalogues,
# and the file name extensions that lupdate reads there (the page's texts are an ES module).
set(KOTOAMI_TRANSLATED_DIRS res framework dialogs app web/page)
set(KOTOAMI_TRANSLATED_EXTENSIONS cpp,h,mjs)

# kotoami_add_translations(target TS_FILES file.ts...): compiles each .ts into a .qm of the same
# base name and embeds it in target under ":/i18n/" (for example ":/i18n/kotoami_en.qm"), where
# InstallTranslators (res/Translation.h) finds every catalogue of the interface language by its
# "_<language>.qm" suffix. Each .qm also gets a target of its own, <target>_<base name>_qm
# (kotoami_res_kotoami_en_qm). May be called more than once for one target.
function(kotoami_add_translations target)
    cmake_parse_arguments(T "" "" "TS_FILES" ${ARGN})
    foreach(ts IN LISTS T_TS_FILES)
        get_filename_component(ts_abs "${ts}" ABSOLUTE)
        get_filename_component(base "${ts}" NAME_WE)
        set(qm "${CMAKE_CURRENT_BINARY_DIR}/i18n/${base}.qm")
        add_custom_command(OUTPUT "${qm}"
                           COMMAND "${KOTOAMI_LRELEASE}" -silent "${ts_abs}" -qm "${qm}"
                           DEPENDS "${ts_abs}"
                           COMMENT "lrelease ${base}.ts"
                           VERBATIM)
        add_custom_target(${target}_${base}_qm DEPENDS "${qm}")
        qt_add_resources(${target} ${target}_${base} PREFIX /i18n
                         BASE "${CMAKE_CURRENT_BINARY_DIR}/i18n" FILES "${qm}")
        add_dependencies(${target} ${target}_${base}_qm)
    endforeach()
endfunction()

# kotoami_add_lupdate(name TS_FILES file.ts... SOURCE_DIRS dir...): a target that brings each
# file.ts up to date with the texts marked for translation in the sources (new texts come in
# unfinished, texts gone from the sources are dropped). Run it after adding or changing an
# interface text.
function(kotoami_add_lupdate name)
    cmake_parse_arguments(T "" "" "TS_FILES;SOURCE_DIRS" ${ARGN})
    set(ts_abs)
    foreach(ts IN LISTS T_TS_FILES)
        get_filename_component(abs "${ts}" ABSOLUTE)
        list(APPEND ts_abs "${abs}")
    endforeach()
    add_custom_target(${name}
                      COMMAND "${KOTOAMI_LUPDATE}" -silent -locations none -no-obsolete
                              -extensions ${KOTOAMI_TRANSLATED_EXTENSIONS} ${T_SOURCE_DIRS}
                              -ts ${ts_abs}
                      WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}"
                      COMMENT "lupdate ${T_TS_FILES}"
                      VERBATIM)
endfunction()
