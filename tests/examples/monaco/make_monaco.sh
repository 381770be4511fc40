#!/bin/sh
# Makes the Monaco atlas once with `./atlas make` (the principality in
# degrees, a fixed clock, a title) for the checks that read it back
# (run_monaco_make.sh, run_monaco_map.sh). Exits 77 (skipped) when the
# OpenStreetMap extract is not beside the repository (../shared/data).
# Usage: make_monaco.sh SOURCE_DIR BUILD_DIR OUT_DIR
set -eu
src=$1 build=$2 out=$3
data="$src/../shared/data/monaco-latest.osm.pbf"
if [ ! -f "$data" ]; then
  echo "no OSM extract at $data"
  exit 77
fi
rm -rf "$out"
ATLAS_CLOCK=2026-12-13 "$src/examples/make-atlas.sh" "$build" "$data" --bbox 7.409 43.723 7.449 43.752 \
  --name Monaco --title "Atlas de Monaco" --out "$out" >"$out.log" 2>&1 || { cat "$out.log"; exit 1; }
