#!/usr/bin/env bash
# ./atlas make on small files made here (GeoJSON, Shapefiles with and without
# .prj, a projected Shapefile, a GeoPackage of several layers): what it
# refuses before anything runs and with which words, what it notes, the
# street layer it chooses, the pages it keeps, and the output folder left as
# it was by a failed run.
# Usage: make_atlas_data.sh SOURCE_DIR BUILD_DIR CASE (refusals | streets | pages | systems)
set -uo pipefail
src=$1 build=$2 case=$3
make() { "$src/examples/make-atlas.sh" "$build" "$@"; }
failures=0
bad() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

work=$(mktemp -d "$PWD/data-$case.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

# Streets of a few hundred metres near Monaco, in longitude/latitude, and a
# power line without a name.
line() { printf '{"type":"Feature","properties":{%s},"geometry":{"type":"LineString","coordinates":%s}}' "$1" "$2"; }
{
  printf '{"type":"FeatureCollection","features":['
  line '"name":"Rue Grimaldi","kind":"street"' '[[7.4200,43.7330],[7.4230,43.7345]]'
  printf ','
  line '"name":"Boulevard Albert Ier","kind":"street"' '[[7.4210,43.7320],[7.4250,43.7330]]'
  printf ','
  line '"name":"Avenue de la Costa","kind":"street"' '[[7.4220,43.7360],[7.4260,43.7370]]'
  printf ','
  line '"name":null,"kind":"power"' '[[7.4200,43.7330],[7.4210,43.7400]]'
  printf ']}\n'
} >streets.geojson
ogr2ogr -f "ESRI Shapefile" streets-ll.shp streets.geojson && rm -f streets-ll.prj
ogr2ogr -f "ESRI Shapefile" -t_srs EPSG:2154 streets-l93.shp streets.geojson
cp streets-l93.shp noprj-l93.shp && cp streets-l93.shx noprj-l93.shx && cp streets-l93.dbf noprj-l93.dbf

# The output folder before a failed run, and after it: the same files.
listing() { (cd "$1" 2>/dev/null && find . | sort); }
refused() { # PATTERN ARGS...: refused with status 1, the message holding PATTERN, the folder unchanged
  local pattern=$1 before after message
  shift
  before=$(listing prev)
  message=$(make "$@" --out prev 2>&1 >/dev/null)
  local status=$?
  after=$(listing prev)
  [ "$status" = 1 ] || bad "status $status, not 1, for: $*"
  grep -qF -- "$pattern" <<<"$message" || bad "for: $* the message does not say '$pattern':"$'\n'"$message"
  [ "$before" = "$after" ] || bad "for: $* the output folder changed:"$'\n'"$before"$'\n'"---"$'\n'"$after"
}

case "$case" in
  refusals)
    # A previous result stays in place through every refusal.
    mkdir prev && echo 'previous atlas' >prev/atlas.pdf
    refused "--format A9 is not an installed format: A0 A1 A2 A3 A4 A5" streets.geojson --format A9
    refused "--scale 1234 is not an installed scale: 1000 2000 2500 5000" streets.geojson --scale 1234
    refused "--bbox takes LON1 LAT1 LON2 LAT2 in degrees" streets.geojson --bbox 7.43 43.73 7.42 43.74
    refused "--bbox takes four numbers" streets.geojson --bbox 7.42 43.73 7.43
    refused "give one of --bbox, --extent and --area" streets.geojson --bbox 7.42 43.73 7.43 43.74 --extent 0 0 1 1
    refused "--crs takes EPSG:n" streets.geojson --crs Lambert93
    refused "--layers must not hold control characters" streets.geojson --layers $'streets\nmap save "/tmp/x.gpkg"'
    refused "--streets takes LAYER\\FIELD" streets.geojson --streets name
    refused "--name takes letters, digits and _ only" streets.geojson --name 'a"b'
    refused "holds projected coordinates but declares no coordinate system" noprj-l93.shp
    refused "Give it with --crs EPSG:n" noprj-l93.shp
    refused "--crs EPSG:999999: unknown coordinate system" noprj-l93.shp --crs EPSG:999999
    echo garbage >noprj-l93.prj
    refused "the coordinate system it declares cannot be used" noprj-l93.shp
    refused "« garbage »" noprj-l93.shp
    rm noprj-l93.prj
    printf '{"type":"FeatureCollection","crs":{"type":"name","properties":{"name":"EPSG:999999"}},"features":[%s]}' \
      "$(line '"name":"Rue"' '[[1000,2000],[1100,2100]]')" >unknown.geojson
    refused "EPSG:999999" unknown.geojson
    refused "--streets roads\\nom: no line layer 'roads' with a field 'nom'" streets.geojson --streets 'roads\nom'
    refused "streets (4 lines): name, kind" streets.geojson --streets 'roads\nom'
    refused "more than --max-pages 1" streets.geojson --max-pages 1 --scale 1000
    # A new run that fails after its import keeps the previous results too.
    [ "$(cat prev/atlas.pdf)" = 'previous atlas' ] || bad "the previous atlas.pdf was replaced"
    # A failed run into a new folder leaves no folder.
    make streets.geojson --format A9 --out fresh >/dev/null 2>&1
    [ ! -e fresh ] || bad "a failed run left the folder it made"
    ;;

  streets)
    # One line layer with a name-like field: chosen and said; --streets
    # as the file names it.
    out=$(make streets.geojson --out a 2>&1) || bad "streets.geojson: $out"
    grep -qF "street index: layer streets, field name (found by its name" <<<"$out" || bad "no street layer said: $out"
    [ "$(grep -c . a/index-rues.txt)" -ge 4 ] || bad "the index misses streets: $(cat a/index-rues.txt)"
    grep -q "^Rue Grimaldi" a/index-rues.txt || bad "Rue Grimaldi is not in the index"
    # Several layers: a river with "name", the roads with "nom": the roads
    # win by their name-like field... and a Shapefile's NAME.
    ogr2ogr -f GPKG several.gpkg streets.geojson -nln rivers -sql 'SELECT name AS label, kind FROM streets'
    ogr2ogr -update -f GPKG several.gpkg streets.geojson -nln troncons -sql 'SELECT name AS nom FROM streets'
    out=$(make several.gpkg --out b 2>&1) || bad "several.gpkg: $out"
    grep -qF "street index: layer troncons, field nom" <<<"$out" || bad "troncons/nom not chosen: $out"
    out=$(make several.gpkg --streets 'rivers\label' --out c 2>&1) || bad "--streets rivers\\label: $out"
    grep -qF "street index: layer rivers, field label" <<<"$out" || bad "--streets not used: $out"
    # Nothing name-like: said, no index.
    ogr2ogr -f GeoJSON nonames.geojson streets.geojson -sql 'SELECT kind FROM streets'
    out=$(make nonames.geojson --out d 2>&1) || bad "nonames.geojson: $out"
    grep -qF "no street index: no line layer with a name field" <<<"$out" || bad "no index not said: $out"
    # An accented file name keeps its letters in the atlas name.
    cp streets.geojson Évry-Centre.geojson
    out=$(make Évry-Centre.geojson --out e 2>&1) || bad "Évry-Centre.geojson: $out"
    grep -qF "== atlas Évry_Centre:" <<<"$out" || bad "the accented name was not kept: $out"
    ;;

  pages)
    # A long outlying street: the grid over the streets' extent, only the
    # pages holding data kept, their number said before the atlas is made.
    {
      printf '{"type":"FeatureCollection","features":['
      line '"name":"Rue Grimaldi"' '[[7.4200,43.7330],[7.4230,43.7345]]'
      printf ','
      line '"name":"Route du Littoral"' '[[7.4200,43.7330],[7.5200,43.8000]]'
      printf ']}\n'
    } >outlying.geojson
    out=$(make outlying.geojson --scale 10000 --cells 2x2 --out kept 2>&1) || bad "outlying.geojson: $out"
    said=$(grep -o '== [0-9]* pages over the extent of the 2 streets (of [0-9]*; [0-9]* without data left out' <<<"$out")
    [ -n "$said" ] || bad "the number of pages was not said: $out"
    read -r pages grid empty < <(sed 's/== \([0-9]*\) pages.*(of \([0-9]*\); \([0-9]*\) without.*/\1 \2 \3/' <<<"$said")
    [ "$((pages + empty))" = "$grid" ] && [ "$empty" -gt 0 ] || bad "pages $pages + empty $empty != grid $grid"
    # Said before the atlas is made; the PDF holds just those pages.
    [ "$(grep -n "pages over" <<<"$out" | cut -d: -f1)" -lt "$(grep -n "== atlas" <<<"$out" | cut -d: -f1)" ] ||
      bad "the number of pages came after the atlas"
    [ "$(ogrinfo -ro -q -sql 'SELECT COUNT(*) AS n FROM Atlas_Pages_outlying' kept/atlas.gpkg | sed -n 's/.*n (Integer) = //p')" = "$pages" ] ||
      bad "atlas.gpkg does not hold $pages pages"
    out=$(make outlying.geojson --scale 10000 --cells 2x2 --keep-empty --out all 2>&1) || bad "--keep-empty: $out"
    grep -qF "== $grid pages over" <<<"$out" || bad "--keep-empty did not keep the $grid pages: $out"
    ;;

  systems)
    # The same ground from lon/lat GeoJSON, a Shapefile without .prj in
    # lon/lat, and a Lambert-93 Shapefile, with one --bbox in degrees.
    bbox=(7.417 43.730 7.428 43.739)
    for f in streets.geojson streets-ll.shp streets-l93.shp; do
      out=$(make "$f" --bbox "${bbox[@]}" --keep-empty --out "o-${f%.*}" 2>&1) || bad "$f: $out"
    done 2>/dev/null
    grep -qF "prises en longitude/latitude (EPSG:4326)" o-streets-ll/import.txt || bad "no note for the lon/lat Shapefile"
    pages() { # the pages' numbers and their extent in degrees
      local layer=Atlas_Pages_${1//-/_}
      ogrinfo -ro -q -sql "SELECT NumPage FROM $layer ORDER BY NumPage" "o-$1/atlas.gpkg" | sed -n 's/.*NumPage (String) = //p' | tr '\n' ' '
      echo
      ogr2ogr -f GeoJSON -t_srs EPSG:4326 "/vsistdout/" "o-$1/atlas.gpkg" "$layer" | ogrinfo -ro -so -al /vsistdin/ |
        sed -n 's/^Extent: (\(.*\), \(.*\)) - (\(.*\), \(.*\))$/\1 \2 \3 \4/p'
    }
    ll=$(pages streets) shp=$(pages streets-ll) l93=$(pages streets-l93)
    echo "pages and their ground: geojson $ll | shp $shp | l93 $l93" | tr '\n' ' '
    echo
    [ "$ll" = "$shp" ] || bad "the lon/lat GeoJSON and Shapefile give different pages: $ll / $shp"
    [ "$(head -n 1 <<<"$ll")" = "$(head -n 1 <<<"$l93")" ] || bad "Lambert-93 gives other pages: $ll / $l93"
    # Each covers the bbox, and not much more (a page's width, 950 m, or 0.012 degrees).
    for ground in "$(tail -n 1 <<<"$ll")" "$(tail -n 1 <<<"$l93")"; do
      awk -v g="$ground" -v b="${bbox[*]}" 'BEGIN { split(g, e, " "); split(b, x, " ");
        exit !(e[1] <= x[1] && e[2] <= x[2] && e[3] >= x[3] && e[4] >= x[4] && e[1] > x[1] - 0.015 && e[3] < x[3] + 0.015) }' ||
        bad "the pages ($ground) do not cover the bbox ${bbox[*]}"
    done
    ogrinfo -ro -so o-streets-l93/atlas.gpkg Atlas_Pages_streets_l93 | grep -q 'Lambert-93' ||
      bad "the Lambert-93 atlas does not declare its system"
    ;;
esac
[ "$failures" = 0 ] && echo "make_atlas_data $case: all passed"
exit "$failures"
