#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks the tree a desktop picks up.
#   check_install.sh CMAKE BUILD_DIR APP_ID VERSION
set -euo pipefail
cmake=$1 build=$2 app_id=$3 version=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
man=$prefix/share/man/man1/kotoami-convert.1.gz
man_ja=$prefix/share/man/ja/man1/kotoami-convert.1.gz
catalogue=$prefix/share/locale/ja/LC_MESSAGES/kotoami-convert.mo

for program in kotoami kotoami-convert; do
    [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed"
done
for file in "$desktop" "$metainfo" "$man" "$man_ja" "$catalogue" "$prefix/share/doc/kotoami/copyright"; do
    [ -s "$file" ] || fail "${file#$prefix/} is missing"
done

# Icons: the scalable image, and a PNG of the right size in each hicolor size folder.
svg=$prefix/share/icons/hicolor/scalable/apps/$app_id.svg
grep -q '<svg ' "$svg" 2>/dev/null || fail "no scalable icon"
for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$app_id.png
    if [ ! -s "$icon" ]; then
        fail "no ${size}x${size} icon"
        continue
    fi
    # PNG signature, then the IHDR width and height as 32-bit big-endian numbers.
    header=$(od -An -tx1 -N24 "$icon" | tr -d ' \n')
    [ "${header:0:16}" = 89504e470d0a1a0a ] || fail "${size}x${size} icon is no PNG"
    [ $((16#${header:32:8})) -eq "$size" ] && [ $((16#${header:40:8})) -eq "$size" ] ||
        fail "${size}x${size} icon has the wrong size"
done

# The validators of the desktop entry and of the AppStream metadata.
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo"

# The desktop entry starts the installed program on a text file and names the installed icon.
entry() { sed -n "s/^$1=//p" "$desktop"; }
exec_line=$(entry Exec)
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "Exec names no installed program: $exec_line"
[[ " $exec_line " == *" %f "* || " $exec_line " == *" %F "* ]] || fail "Exec takes no file"
[[ ";$(entry MimeType)" == *";text/plain;"* ]] || fail "the entry does not open text/plain"
[ "$(entry Icon)" = "$app_id" ] || fail "Icon is not the installed icon name"
[ -n "$(entry 'Name\[ja\]')" ] && [ -n "$(entry 'Comment\[ja\]')" ] || fail "no Japanese name or comment"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch the desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo names another version"

# The licence: MIT in the metainfo, the copyright file in the machine-readable format with the
# licence's text, the copyright line and the licence in --version.
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo names no MIT licence"
copyright=$prefix/share/doc/kotoami/copyright
head -n 1 "$copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
grep -qx 'Copyright: [0-9]* The Kotoami authors' "$copyright" || fail "the copyright file names no holder"
grep -qx 'License: Expat' "$copyright" && grep -qF 'THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" ||
    fail "the copyright file lacks the licence"
for program in kotoami kotoami-convert; do
    version_text=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/$program" --version)
    grep -qx "Copyright © [0-9]* The Kotoami authors" <<<"$version_text" &&
        grep -q '^License MIT: ' <<<"$version_text" || fail "$program --version names no copyright or licence"
done

# The filter's version, its catalogue found from the installed tree, and manual pages in both
# languages that know every option its --help lists.
"$prefix/bin/kotoami-convert" --version | grep -qF "$version" || fail "--version does not say $version"
usage_ja=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=ja_JP.UTF-8 "$prefix/bin/kotoami-convert" --help | head -n 1)
[ "$usage_ja" = "使い方: kotoami-convert [OPTION]... [FILE]..." ] ||
    fail "the installed filter speaks no Japanese under ja_JP.UTF-8: $usage_ja"
usage_c=$(env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C "$prefix/bin/kotoami-convert" --help | head -n 1)
[ "$usage_c" = "Usage: kotoami-convert [OPTION]... [FILE]..." ] || fail "the filter is not English under C"
options=$("$prefix/bin/kotoami-convert" --help | grep -oE -- '--[a-z][a-z-]*' | sort -u)
[ -n "$options" ] || fail "--help lists no options"
for page_file in "$man" "$man_ja"; do
    name=${page_file#$prefix/share/man/}
    page=$(gzip -dc "$page_file" | sed 's/\\-/-/g')
    grep -q '^\.TH KOTOAMI-CONVERT 1 ' <<<"$page" || fail "$name has no title line"
    grep -qF "Kotoami $version" <<<"$page" || fail "$name names another version"
    for option in $options; do
        grep -qF -- "$option" <<<"$page" || fail "$name does not describe $option"
    done
done

# The desktop program's manual page describes the switches its parser knows (one per line here)
# and whatever --help lists.
switches=(
    /p
    /pt
    /Unregister
    /Unregserver
    /Embedding
    /Automation
    /dde
    --
    --help
    --version
)
help=$(QT_QPA_PLATFORM=offscreen "$prefix/bin/kotoami" --help)
listed=$(grep -oE -- '(^|[[:space:]])(/[A-Za-z]+|--[a-z-]*)' <<<"$help" | sed 's/^[[:space:]]*//' | sort -u)
[ -n "$listed" ] || fail "kotoami --help lists no switches"
# check_gui_page FILE SECTION...: the title, the version, the sections, every switch, the settings.
check_gui_page() {
    local file=$1 name=${1#$prefix/share/man/}
    shift
    if [ ! -s "$file" ]; then
        fail "$name is missing"
        return
    fi
    page=$(gzip -dc "$file" | sed 's/\\-/-/g')
    grep -q '^\.TH KOTOAMI 1 ' <<<"$page" || fail "$name has no title line"
    grep -qF "Kotoami $version" <<<"$page" || fail "$name names another version"
    for section in "$@"; do
        grep -qx "\.SH $section" <<<"$page" || fail "$name has no $section section"
    done
    for switch in "${switches[@]}" $listed; do
        grep -qF -- "$switch" <<<"$page" || fail "$name does not describe $switch"
    done
    grep -qF 'Kotoami.conf' <<<"$page" && grep -qF 'Recent File List' <<<"$page" ||
        fail "$name does not name the settings file and the recent files"
    # The synopsis starts with the Linux forms; the Windows switches follow.
    synopsis=$(awk '/^\.SH /{n++; next} n == 2' <<<"$page")
    help_at=$(grep -n -- '--help' <<<"$synopsis" | head -n 1 | cut -d: -f1)
    print_at=$(grep -n -- '/p' <<<"$synopsis" | head -n 1 | cut -d: -f1)
    [ -n "$help_at" ] && [ -n "$print_at" ] && [ "$help_at" -lt "$print_at" ] ||
        fail "$name: the synopsis does not start with the Linux forms"
}
check_gui_page "$prefix/share/man/man1/kotoami.1.gz" OPTIONS FILES ENVIRONMENT 'EXIT STATUS'
# The English page names the English menu items.
for label in 'Save as Hiragana' 'Print Hiragana' "Don't convert words that cannot be fully converted" \
             'Mark unconverted words' 'Next Unconverted Word'; do
    grep -qF -- "$label" <<<"$page" || fail "kotoami(1) does not name the menu item $label"
done
check_gui_page "$prefix/share/man/ja/man1/kotoami.1.gz" オプション ファイル 環境変数 終了ステータス
for label in ひらがな変換して保存 ひらがなを印刷 完全に変換できない単語は変換しない 未変換の単語に印を付ける; do
    grep -qF -- "$label" <<<"$page" || fail "the Japanese kotoami(1) does not name the menu item $label"
done

[ "$failures" -eq 0 ] && echo "installed tree is complete"
exit $((failures > 0))
