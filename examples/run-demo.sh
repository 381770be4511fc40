#!/usr/bin/env bash
# Demo: generates a town, makes an atlas of it with the add-on driven by a
# script of user actions (the atlas wizard; examples/scripts/
# demo_atlas_dialogs.xgs does the same through the parameter and extent
# dialogs), and writes into ./demo-out:
#   town.gpkg        the generated town (GeoPackage map document)
#   atlas.gpkg       the town with its atlas: pages, bands, grid cells
#   atlas.png        the atlas grid over the town
#   atlas-centre.png the town centre with pages, bands and cells (xgorun snapshot)
#   index-rues.txt   the street index: each street's pages and grid cells
#   index-rues.xml   the parameters of that index (dialog 100)
#   atlas.pdf        the whole atlas: instructions, legend, assembly table
#                    (commands 1353, 1352, 1354), every page through the A4
#                    page layout (1351), the street index (1355), bookmarks
#                    and links
#   transcript.txt   everything the add-on showed while the script ran
#   monaco/          a second atlas, of the OpenStreetMap extract of Monaco
#                    beside the repository (../shared/data, or
#                    $ATLAS_SHARED_DATA), made by
#                    examples/make-atlas.sh; skipped when the file is absent
# Usage: run-demo.sh <build-dir>
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
root="$(cd "$(dirname "$0")/.." && pwd)"
out="$root/demo-out"
mkdir -p "$out"

# A registry of its own with the installed settings.
export ATLAS_REGISTRY="$out/registry.reg"
rm -f "$ATLAS_REGISTRY"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "== town"
line=$("$build/examples/towngen/towngen" "$out/town.gpkg")
echo "$line"
# "... emprise X1 Y1 X2 Y2 (dm)": the rectangle dragged over the town.
extent=$(sed -n 's/.*emprise \(-\?[0-9]\+\) \(-\?[0-9]\+\) \(-\?[0-9]\+\) \(-\?[0-9]\+\).*/\1 \2 \3 \4/p' <<<"$line")
[ -n "$extent" ] || { echo "run-demo: no extent in the towngen output" >&2; exit 1; }

echo "== atlas"
read -r x1 y1 x2 y2 <<<"$extent"
# A close-up of the centre: a fifth of the town each way.
centre="$((x1 + (x2 - x1) * 2 / 5)) $((y1 + (y2 - y1) * 2 / 5)) $((x1 + (x2 - x1) * 3 / 5)) $((y1 + (y2 - y1) * 3 / 5))"
sed "s/@EXTENT@/$extent/; s/@CENTRE@/$centre/" "$root/examples/scripts/demo_atlas.xgs" >"$out/demo_atlas.xgs"
rm -f "$out/atlas.gpkg" "$out/index-rues.txt" "$out/index-rues.xml" "$out/atlas.pdf"
for kind in Page TableauAssemblage Legende ModeEmploi Index; do
  cp "$root/config/layouts/Modele_${kind}_A4_Portrait.xml" "$out/"
done
# Parameter files are formatted by the style sheet of the current directory.
cp "$root/config/StyleSheet.xsl" "$out/"
(cd "$out" && "$build/apps/xgorun/xgorun" --transcript transcript.txt demo_atlas.xgs)
# Pages are made in order and the transcript keeps the latest status texts,
# so the last "tuile N sur M" names the count.
grep -o '^status "Création de la tuile [0-9]* sur [0-9]*' "$out/transcript.txt" | tail -n 1 |
    sed 's/.*tuile \([0-9]*\) sur.*/pages created: \1/'
echo "street index: $(($(wc -l <"$out/index-rues.txt") - 1)) lines in index-rues.txt"
if command -v pdfinfo >/dev/null; then
  echo "atlas.pdf: $(pdfinfo "$out/atlas.pdf" | sed -n 's/^Pages: *//p') sheets"
fi

echo "== picture"
if [ -x "$build/examples/atlassnapshot/atlas_snapshot" ]; then
  "$build/examples/atlassnapshot/atlas_snapshot" "$out/atlas.gpkg" "$out/atlas.png"
fi
echo "== Monaco"
# ATLAS_SHARED_DATA names another folder of shared data.
monaco="${ATLAS_SHARED_DATA:-$root/../shared/data}/monaco-latest.osm.pbf"
if [ -f "$monaco" ]; then
  # The principality alone: the extract reaches far out to sea.
  "$root/examples/make-atlas.sh" "$build" "$monaco" --name Monaco \
      --bbox 7.409 43.723 7.449 43.752 --out "$out/monaco" 2>&1 | grep -v '%$'
else
  echo "skipped: no OpenStreetMap extract at $monaco"
fi
echo "Output in $out"
