#!/bin/sh
# Runs examples/scripts/monaco_atlas.xgs as the README says, from a
# repository root that has the OpenStreetMap extract beside it
# (../shared/data), and checks that the atlas document lies in UTM 32N.
# Exits 77 (skipped) when the extract is absent.
# Usage: run_monaco_example.sh SOURCE_DIR XGORUN WORK_DIR
set -eu
src=$1 xgorun=$2 work=$3
data="$src/../shared/data"
if [ ! -f "$data/monaco-latest.osm.pbf" ]; then
  echo "no OSM extract at $data"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work/repo/demo-out" "$work/shared"
ln -s "$(cd "$data" && pwd)" "$work/shared/data"
ln -s "$src/examples" "$work/repo/examples"
cd "$work/repo"
"$xgorun" --temp-registry --transcript demo-out/monaco.txt examples/scripts/monaco_atlas.xgs
test -s demo-out/monaco-atlas.png
ogrinfo -ro -so demo-out/monaco-atlas.gpkg Atlas_Pages_Monaco | grep -q 'ID\["EPSG",32632\]'
grep -c '^status "Création de la tuile 12 sur 12' demo-out/monaco.txt >/dev/null
echo "monaco example: atlas of 12 pages in EPSG:32632"
