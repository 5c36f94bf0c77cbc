#!/usr/bin/env bash
# Makes the MP3 files of data/music: make_music synthesises one wave per song of
# tools/music.txt, and lame (Debian's package "lame", LGPL-2) encodes each one. Installs lame
# when it is missing (with sudo when not root). Running it again gives the same bytes.
#
#   tools/make_music.sh
set -euo pipefail
source "$(dirname "$0")/../scripts/common.sh"

if ! command -v lame >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends lame
fi

[ -f "$top/build/test/build.ninja" ] ||
  configure build/test "${test_tree_flags[@]}"
cmake --build "$top/build/test" --target make_music -j "$jobs"

waves=$(mktemp -d)
trap 'rm -rf "$waves"' EXIT
"$top/build/test/make_music" "$top/tools/music.txt" "$waves"
for wave in "$waves"/*.wav; do
  name=$(basename "$wave" .wav)
  # 32 kbit/s mono at 22,050 Hz keeps the sample songs a few kilobytes each.
  lame --quiet --cbr -b 32 -m m --resample 22.05 --noreplaygain "$wave" "$top/data/music/$name.mp3"
done
