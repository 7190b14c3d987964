#!/usr/bin/env bash
# Takes the README's (and the AppStream metainfo's) screenshot of the real program: starts it on
# a virtual X display with the sample text tools/screenshot-sample.txt, and writes the window,
# without decorations, as a small PNG.
#
#   tools/screenshot.sh [PROGRAM [OUT.png]]
#       PROGRAM  default build/release/app/kotoami (./dev.sh run builds it)
#       OUT      default docs/screenshot.png
#
# Needs Xvfb, xdotool, xwd and netpbm (Debian: xvfb xdotool x11-apps netpbm). The interface is
# English, as the README is.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${1:-build/release/app/kotoami}
out=${2:-docs/screenshot.png}
width=640 height=420

for tool in Xvfb xdotool xwd xwdtopnm pamcut pnmquant pnmtopng; do
    command -v "$tool" >/dev/null ||
        { echo "screenshot.sh: $tool is missing (apt-get install xvfb xdotool x11-apps netpbm)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "screenshot.sh: no program at $program" >&2; exit 1; }

tmp=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$tmp"
}
trap cleanup EXIT

# A display of our own, and settings of our own (word check on, no recent files).
display=:$((100 + $$ % 800))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do DISPLAY=$display xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
export DISPLAY=$display XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/runtime
mkdir -m 700 "$tmp/runtime"
cp tools/screenshot-sample.txt "$tmp/mail.txt"

env -u LC_ALL -u LC_MESSAGES LANGUAGE=en LANG=en_US.UTF-8 "$program" "$tmp/mail.txt" >/dev/null 2>&1 &
pids+=($!)
window=$(xdotool search --sync --onlyvisible --pid "${pids[1]}" --class kotoami | head -n 1)
xdotool windowsize --sync "$window" "$width" "$height"
xdotool windowmove --sync "$window" 0 0
sleep 1  # the panes repaint after the resize

mkdir -p "$(dirname "$out")"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pamcut -width "$width" -height "$height" |
    pnmquant 64 2>/dev/null | pnmtopng -compression 9 >"$out"
echo "wrote $out ($(stat -c %s "$out") bytes)"
