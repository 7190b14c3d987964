# The program's version information: one table for every place that shows it (the version
# dialog, `--version` of both programs, LICENSE, the desktop entry, the AppStream metainfo, the
# Debian package). The version number is the project version in the top CMakeLists.txt; the
# home page, the contact address and the copyright holder are the cache variables of
# cmake/VersionSettings.cmake.
#
# Keys as in a Windows version resource. The program is built on Qt and the executable has no
# file-name extension here, so FileDescription and OriginalFilename say so.

set(KOTOAMI_VI_FileDescription  "kotoami Qt ｱﾌﾟﾘｹｰｼｮﾝ")
set(KOTOAMI_VI_ProductName      "kotoami ｱﾌﾟﾘｹｰｼｮﾝ")
set(KOTOAMI_VI_InternalName     "kotoami")
set(KOTOAMI_VI_OriginalFilename "kotoami")
set(KOTOAMI_VI_CopyrightYear    "2026")
set(KOTOAMI_VI_ReleaseDate      "2026-12-18")  # of this version, for the metainfo
set(KOTOAMI_VI_LegalCopyright   "© ${KOTOAMI_VI_CopyrightYear} ${KOTOAMI_COPYRIGHT_HOLDER}")
# The licence, as an SPDX identifier; its text is res/LICENSE.in.
set(KOTOAMI_VI_License          "MIT")
set(KOTOAMI_VI_LicenseUrl       "https://opensource.org/license/mit")
# What the program does, in the two languages of the desktop entry and the metainfo.
set(KOTOAMI_VI_Comments_ja      "ローマ字で書かれた日本語をひらがなに変換します")
set(KOTOAMI_VI_Comments_en      "Turn Japanese written in romaji into hiragana")
set(KOTOAMI_VI_Maker            "ORVEK")
