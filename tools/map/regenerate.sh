#!/usr/bin/env bash
# Regenerates the world map from the country outlines and tools/map/world/, by hand (CI never
# runs it: the outlines are not committed). Without arguments it makes the map in build/regen/
# and checks it against tools/map/out/SHA256SUMS; with --write it makes it in the tree (data/
# and tools/map/out/) and writes SHA256SUMS anew. Regenerated files go in a commit of their own.
set -euo pipefail
source "$(dirname "$0")/../../scripts/common.sh"
divisor=2  # raster cell of 2 x 2 map pixels; SHA256SUMS holds the result of this divisor
topojson=$("$top/tools/map/fetch_geodata.sh")
configure build/maptool -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2"
cmake --build "$top/build/maptool" --target map_tool -j "$jobs"
files=(data/map/id.tbl data/map/boundbox.tbl data/map/adjacent.tbl data/map/adj-defs.csv
       data/map/lightmap1.tbl data/map/lightmap2.tbl data/map/lightmap3.tbl data/map/lightmap4.tbl
       data/db/province.csv data/config/province_names.csv data/config/world_names.csv
       data/gfx/interface/minimap.bmp data/gfx/interface/minimap_day.bmp
       tools/map/out/owners.txt tools/map/out/controllers.txt tools/map/out/national.txt
       tools/map/out/capitals.txt tools/map/out/areas.txt data/scenarios/data/1936_countries.txt)
if [ "${1:-}" = "--write" ]; then
  root=$top
else
  root=$top/build/regen
  rm -rf "$root"
fi
mkdir -p "$root/data/config" "$root/data/scenarios/data" "$root/tools/map/out"
# The country names of world_names.csv are written by hand; the tool keeps them.
[ "$root" = "$top" ] || cp "$top/data/config/world_names.csv" "$root/data/config/"
log=$top/build/regen.log
if ! /usr/bin/time -v "$top/build/maptool/map_tool" "$topojson" "$top/tools/map/world" "$root/data" \
  "$root/tools/map/out" --divisor "$divisor" 2> "$log"; then
  cat "$log" >&2
  exit 1
fi
grep -E "Elapsed|Maximum resident|at [0-9.]+ s$" "$log" >&2
cd "$root"
if [ "${1:-}" = "--write" ]; then
  sha256sum "${files[@]}" > tools/map/out/SHA256SUMS
  echo "regenerate: wrote tools/map/out/SHA256SUMS"
else
  sha256sum -c --quiet "$top/tools/map/out/SHA256SUMS"
  echo "regenerate: the map matches SHA256SUMS"
fi
