#!/usr/bin/env bash
# Builds the Debian package with CPack and checks its control fields and contents.
#   check_package.sh CPACK BUILD_DIR APP_ID VERSION
set -euo pipefail
cpack=$1 build=$2 app_id=$3 version=$4
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(find "$out" -maxdepth 1 -name '*.deb' | head -n 1)
[ -n "$deb" ] || { echo "FAIL: cpack made no .deb" >&2; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kotoami ] || fail "package name is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version is $(field Version)"
[[ "$(field Depends)" == *libqt6widgets6* ]] || fail "Depends lacks Qt: $(field Depends)"
[ -n "$(field Description)" ] && [ -n "$(field Maintainer)" ] || fail "no description or maintainer"

# The description in plain English and Japanese: no half-width katakana left over.
# (U+FF61..U+FF9F as UTF-8 bytes, so that the locale does not matter)
! LC_ALL=C grep -qP '\xEF\xBD[\xA1-\xBF]|\xEF\xBE[\x80-\x9F]' <<<"$(field Description)" ||
    fail "half-width katakana in the description"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/kotoami ./usr/bin/kotoami-convert \
            "./usr/share/applications/$app_id.desktop" \
            "./usr/share/metainfo/$app_id.metainfo.xml" \
            "./usr/share/icons/hicolor/32x32/apps/$app_id.png" \
            "./usr/share/icons/hicolor/256x256/apps/$app_id.png" \
            "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            ./usr/share/man/man1/kotoami-convert.1.gz ./usr/share/man/man1/kotoami.1.gz \
            ./usr/share/man/ja/man1/kotoami-convert.1.gz ./usr/share/man/ja/man1/kotoami.1.gz \
            ./usr/share/locale/ja/LC_MESSAGES/kotoami-convert.mo \
            ./usr/share/doc/kotoami/copyright; do
    grep -qxF -- "$path" <<<"$contents" || fail "the package lacks $path"
done

[ "$failures" -eq 0 ] && echo "package $(basename "$deb") is complete"
exit $((failures > 0))
