#!/bin/sh
# Runs examples/scripts/monaco_atlas.xgs as the README says, from a
# repository root that has the OpenStreetMap extract beside it
# (../shared/data), and checks that the atlas document lies in UTM 32N and
# that its street index lists the pages and cells the streets cross.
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
# The street index against an independent computation (GEOS through
# SpatiaLite in GDAL's SQLite dialect): the pages and the grid cells that the
# segments of a few known streets cross, all segments together.
for street in "Boulevard du Larvotto" "Rue Grimaldi" "Avenue Princesse Grace" "Boulevard Princesse Charlotte"; do
  for column in 2:Pages_Monaco:NumPage 3:Carreaux_Monaco:NumCarreau; do
    n=${column%%:*} rest=${column#*:}
    layer=${rest%%:*} field=${rest#*:}
    indexed=$(grep "^$street;" demo-out/monaco-index.txt | cut -d';' -f"$n" | tr -d '\r' | sed 's/ - /\n/g' | sort -u)
    computed=$(ogr2ogr -q -f CSV /vsistdout/ -dialect SQLite \
      -sql "SELECT DISTINCT p.$field AS v FROM OSM_lines l JOIN Atlas_$layer p ON ST_Intersects(p.geom, l.geom) = 1 WHERE l.name = '$street'" \
      demo-out/monaco-atlas.gpkg | tail -n +2 | tr -d '"' | sort -u)
    if [ -z "$indexed" ] || [ "$indexed" != "$computed" ]; then
      echo "index of $street, $field: [$indexed] computed: [$computed]"
      exit 1
    fi
  done
done
echo "monaco example: atlas of 12 pages in EPSG:32632, street index checked"
