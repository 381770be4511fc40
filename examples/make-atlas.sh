#!/usr/bin/env bash
# The whole job in one command: imports a vector file, makes an atlas of it
# through the add-on's own commands (parameters 1311, pages over the data's
# extent 1312, cross-references 1319), saves the map document, draws a
# picture, writes the street index (1341) and prints the pages to one PDF
# through the format's page layout (1333, 1351).
# Usage: ./atlas make FILE [--format A4] [--scale 5000]
#        [--overlap 50] [--cells 6x8] [--landscape] [--name NAME]
#        [--layers "a,b"] [--streets "Type\Subtype\Field"]
#        [--extent X1 Y1 X2 Y2] [--style FILE] [--out DIR]
# --cells is columns x rows of grid cells on a page. The pages cover the
# data's extent, or --extent in the map's stored coordinates (the import
# prints the data's extent in them). --streets names the
# named lines the index lists; for OpenStreetMap files it is OSM\lines\name.
# --style draws the map with a style file (default: config/styles/osm.style
# for OpenStreetMap files, generic.style for others).
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
shift
root="$(cd "$(dirname "$0")/.." && pwd)"

usage() {
  sed -n 's/^# \{0,1\}//; 7,16p' "$0" >&2
  exit 2
}
fail() {
  echo "atlas make: $*" >&2
  exit 1
}

file="" extent="" style="" format=A4 scale=5000 overlap=50 cells=6x8 landscape=0 name="" layers="" streets="" out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --format) format=${2:?}; shift 2 ;;
    --scale) scale=${2:?}; shift 2 ;;
    --overlap) overlap=${2:?}; shift 2 ;;
    --cells) cells=${2:?}; shift 2 ;;
    --landscape) landscape=1; shift ;;
    --name) name=${2:?}; shift 2 ;;
    --layers) layers=${2:?}; shift 2 ;;
    --streets) streets=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --style) style=${2:?}; shift 2 ;;
    --extent) extent="${2:?} ${3:?} ${4:?} ${5:?}"; shift 5 ;;
    -h|--help) usage ;;
    -*) echo "atlas make: unknown option $1" >&2; usage ;;
    *) [ -z "$file" ] || usage; file=$1; shift ;;
  esac
done
[ -n "$file" ] || usage
[ -f "$file" ] || fail "cannot read the file '$file'"
if [ -n "$style" ]; then
  [ -f "$style" ] || fail "cannot read the style file '$style'"
  style=$(cd "$(dirname "$style")" && pwd)/$(basename "$style")
fi
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
[[ "$scale" =~ ^[1-9][0-9]*$ ]] || fail "--scale takes a whole number, as 5000 for 1/5000"
[[ "$overlap" =~ ^[0-9]+$ ]] || fail "--overlap takes a whole number of metres"
[[ "$cells" =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || fail "--cells takes columns x rows, as 6x8"
cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
stem=$(basename "${file%.*}")
stem=${stem%.osm}
[ -n "$name" ] || name=$(tr -c 'A-Za-z0-9_\n' '_' <<<"$stem" | cut -c1-20)
[[ "$name" =~ ^[A-Za-z0-9_]+$ ]] || fail "--name takes letters, digits and _ only"
out=${out:-$PWD/atlas-$name}
mkdir -p "$out"
out=$(cd "$out" && pwd)

# Quotes and backslashes inside script texts are escaped.
q() { sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$1"; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$out/.runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
export ATLAS_REGISTRY="$out/registry.reg"
rm -f "$ATLAS_REGISTRY"
xgorun() { "$build/apps/xgorun/xgorun" --progress "$@"; }

import_options=""
case "${file,,}" in
  *.pbf|*.osm)
    import_options="layers \"${layers:-points,lines,multipolygons}\" type \"OSM\""
    streets=${streets:-OSM\\lines\\name} ;;
  *) [ -z "$layers" ] || import_options="layers \"$(q "$layers")\"" ;;
esac

# A map document of this system (a GeoPackage with its type tables) is opened
# as it is; any other file goes through the vector import.
if ogrinfo -ro -so -q "$file" xgo_types >/dev/null 2>&1; then
  echo "== open $(basename "$file")"
  load="map open \"$(q "$file")\""
  [ -z "$style" ] || load+=$'\n'"map style \"$(q "$style")\""
  streets=${streets:-Voirie\\Rue\\Nom}
else
  echo "== import $(basename "$file")"
  load="map import \"$(q "$file")\" $import_options${style:+ style \"$(q "$style")\"}"
fi
cat >"$out/import.xgs" <<EOF
$load
show extent
map save "map.gpkg"
EOF
rm -f "$out/map.gpkg"
(cd "$out" && xgorun --transcript import.txt import.xgs) || fail "the file could not be read (see above)"
count=$(sed -n 's/^map import: \([0-9]*\) objects.*/\1/p' "$out/import.txt" | tail -n 1)
read -r x1 y1 x2 y2 < <(sed -n 's/^extent \(-\?[0-9]*\) \(-\?[0-9]*\) \(-\?[0-9]*\) \(-\?[0-9]*\)$/\1 \2 \3 \4/p' "$out/import.txt" | tail -n 1) || true
[ -n "${x2:-}" ] || fail "the map gave no extent (see $out/import.txt)"
[ "${count:-1}" -gt 0 ] || fail "no object could be read from '$file'"
echo "  ${count:+$count objects, }extent $x1 $y1 $x2 $y2"
if [ -n "$extent" ]; then
  [[ "$extent" =~ ^(-?[0-9]+)\ (-?[0-9]+)\ (-?[0-9]+)\ (-?[0-9]+)$ ]] || fail "--extent takes four whole numbers X1 Y1 X2 Y2"
  read -r x1 y1 x2 y2 <<<"$extent"
fi
[ "$x2" -gt "$x1" ] && [ "$y2" -gt "$y1" ] || fail "the extent covers no area (a single point?)"

echo "== atlas $name: $format at 1/$scale, $overlap m overlap, $cols x $rows cells"
orientation=1102
[ "$landscape" = 0 ] || orientation=1103
cat >"$out/atlas.xgs" <<EOF
map open "map.gpkg"
command 1311
  @167 type 1100 "$name"
  @167 click $orientation
  @167 select 1104 "$(q "$format")"
  @167 select 1105 "1/$scale"
  @167 type 1101 "$overlap"
  @167 type 1107 "$overlap"
  @167 click 1078
  @167 type 1072 "$rows"
  @167 type 1073 "$cols"
  @167 click 1083
  @167 click 1
  answer IDOK "Atlas paramétré avec succès."
command 1312
drag $x1 $y1 $x2 $y2
  @169 click 1
menu 1319
  answer IDOK "Etes vous sûr de vouloir mettre à jour tous les renvois ?"
map save "atlas.gpkg"
snapshot "atlas.png" 1600 $x1 $y1 $x2 $y2
EOF
# The street index (1341) of the named lines, written to index-rues.txt.
if [ -n "$streets" ]; then
  IFS='\' read -r stype ssub sfield <<<"$streets"
  [ -n "${sfield:-}" ] || fail "--streets takes Type\\Subtype\\Field"
  cat >>"$out/atlas.xgs" <<EOF
query "Select From \\"$(q "$(q "$stype")")\\", \\"$(q "$(q "$ssub")")\\" Where (\\"$(q "$(q "$sfield")")\\" <> \\"\\") Options (Memorize)"
menu 1341
  @100 custom 1001 "select Atlas\\\\Pages_$name\\\\NumPage"
  @100 custom 1001 "select Atlas\\\\Carreaux_$name\\\\NumCarreau"
  @100 click 1009
  @100 custom 1003 "select $(q "$stype")\\\\$(q "$ssub")"
  @100 custom 1006 "select $(q "$stype")\\\\$(q "$ssub")\\\\$(q "$sfield")"
  @100 click 1013
  @100 type 1005 "index-rues.txt"
  @100 click 1
  answer IDOK "objets de la sélection ont été indéxés."
EOF
fi
# The whole atlas printed into one PDF: instructions (1353), legend (1352),
# assembly table (1354), then every page through the format's page layout
# (1351), then the street index (1355). Each kind's template is imported
# and chosen (1331-1334) when config/layouts has it for the format.
suffix="_${format}_$([ "$landscape" = 0 ] && echo Portrait || echo Paysage)"
if [ -f "$root/config/layouts/Modele_Page$suffix.xml" ]; then
  sheets=()
  for kind in ModeEmploi:1331:1353 Legende:1332:1352 TableauAssemblage:1334:1354 Page:1333:1351; do
    IFS=: read -r template choose print <<<"$kind"
    layout="Modele_$template$suffix"
    [ -f "$root/config/layouts/$layout.xml" ] || continue
    cp "$root/config/layouts/$layout.xml" "$out/"
    cat >>"$out/atlas.xgs" <<EOF
layout import "$layout.xml"
menu $choose
  @172 select 1047 ""
  @172 click 1
EOF
    sheets+=("$print")
  done
  # The street index's sheets after the pages (1355), when there is an index.
  index_sheets=0
  if [ -n "$streets" ] && [ -f "$root/config/layouts/Modele_Index$suffix.xml" ]; then
    cp "$root/config/layouts/Modele_Index$suffix.xml" "$out/"
    echo "layout import \"Modele_Index$suffix.xml\"" >>"$out/atlas.xgs"
    index_sheets=1
  fi
  echo 'print begin "atlas.pdf" pdf' >>"$out/atlas.xgs"
  for print in "${sheets[@]}"; do
    echo "menu $print" >>"$out/atlas.xgs"
    [ "$print" != 1351 ] || printf '  @173 click 1056\n  @173 ok\nexpect "dialog closed 173"\n' >>"$out/atlas.xgs"
  done
  [ "$index_sheets" = 0 ] || printf 'command 1355\n  file "index-rues.txt"\n' >>"$out/atlas.xgs"
  echo 'print end' >>"$out/atlas.xgs"
else
  echo "  no page layout Modele_Page$suffix in config/layouts: no PDF"
fi
rm -f "$out/atlas.gpkg" "$out/atlas.pdf"
(cd "$out" && xgorun --transcript transcript.txt atlas.xgs) || fail "the atlas could not be made (see above)"
pages=$(grep -o '^status "Création de la tuile [0-9]* sur [0-9]*' "$out/transcript.txt" | tail -n 1 |
  sed 's/.*tuile \([0-9]*\) sur.*/\1/')
echo "  pages: ${pages:-?}"
[ ! -f "$out/index-rues.txt" ] || echo "  street index: $(($(wc -l <"$out/index-rues.txt") - 1)) lines"
[ ! -f "$out/atlas.pdf" ] || echo "  atlas.pdf: $(pdfinfo "$out/atlas.pdf" 2>/dev/null | sed -n 's/^Pages: *//p') sheets"
echo "Output in $out: atlas.gpkg (open it in QGIS), atlas.png${streets:+, index-rues.txt}$([ -f "$out/atlas.pdf" ] && echo ", atlas.pdf")"
