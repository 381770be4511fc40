#!/usr/bin/env bash
# The whole job in one command: imports a vector file, makes an atlas of it
# through the add-on's own commands (parameters 1311, pages over the extent
# 1312, pages without data deleted 1309, cross-references 1319), saves the
# map document, draws a picture, writes the street index (1341) and prints
# the pages to one PDF through the format's page layout (1333, 1351).
# Usage: ./atlas make FILE [--format A4] [--scale 5000] [--overlap 50]
#        [--cells 6x8] [--landscape] [--name NAME] [--layers "a,b"]
#        [--bbox LON1 LAT1 LON2 LAT2 | --extent X1 Y1 X2 Y2 | --area FILE]
#        [--crs EPSG:n|local] [--streets LAYER\FIELD] [--max-pages 500]
#        [--keep-empty] [--title TEXT] [--style FILE] [--out DIR]
# Extent: --bbox in degrees (WGS 84), --extent in the data's own system and
# units, --area the extent of a polygon file; by default the streets' extent.
# --crs is the system of data that declare none. --streets names the line
# layer and field the index lists (found by itself when not given).
# --title is the cover's and the PDF's title ("Atlas NAME" by default).
# --style draws the map with a style file (default: config/styles/osm.style
# for OpenStreetMap files, generic.style for others).
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd)
shift
root="$(cd "$(dirname "$0")/.." && pwd)"
config=${ATLAS_CONFIG_DIR:-$root/config}

usage() {
  sed -n "s/^# \{0,1\}//; s|\./atlas make|${ATLAS_MAKE_NAME:-./atlas make}|; 7,19p" "$0" >&2
  exit 2
}
fail() {
  echo "atlas make: $*" >&2
  exit 1
}
# A value that goes into a generated script: no control characters (a line
# break would add script lines).
plain() {
  [[ "$2" != *[[:cntrl:]]* ]] || fail "$1 must not hold control characters (line breaks, tabs...)"
}
number() { [[ "$2" =~ ^-?[0-9]+([.][0-9]+)?$ ]] || fail "$1 takes four numbers, '$2' is not a number"; }

file="" extent="" bbox="" area="" crs="" format=A4 scale=5000 overlap=50 cells="" landscape=0 name=""
layers="" streets="" out="" max_pages=500 keep_empty=0 title="" style=""
while [ $# -gt 0 ]; do
  case "$1" in
    --format) format=${2:?}; shift 2 ;;
    --scale) scale=${2:?}; shift 2 ;;
    --overlap) overlap=${2:?}; shift 2 ;;
    --cells) cells=${2:?}; shift 2 ;;
    --landscape) landscape=1; shift ;;
    --name) name=${2:?}; shift 2 ;;
    --title) title=${2:?}; shift 2 ;;
    --style) style=${2:?}; shift 2 ;;
    --layers) layers=${2:?}; shift 2 ;;
    --streets) streets=${2:?}; shift 2 ;;
    --out) out=${2:?}; shift 2 ;;
    --crs) crs=${2:?}; shift 2 ;;
    --max-pages) max_pages=${2:?}; shift 2 ;;
    --keep-empty) keep_empty=1; shift ;;
    --extent | --bbox)
      [ $# -ge 5 ] || fail "$1 takes four numbers"
      for v in "$2" "$3" "$4" "$5"; do number "$1" "$v"; done
      if [ "$1" = --bbox ]; then bbox="$2 $3 $4 $5"; else extent="$2 $3 $4 $5"; fi
      shift 5 ;;
    --area) area=${2:?}; shift 2 ;;
    -h|--help) usage ;;
    -*) echo "atlas make: unknown option $1" >&2; usage ;;
    *) [ -z "$file" ] || usage; file=$1; shift ;;
  esac
done

# Everything is checked before anything runs.
[ -n "$file" ] || usage
[ -f "$file" ] || fail "cannot read the file '$file'"
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
plain "the file name" "$file"
[[ "$scale" =~ ^[1-9][0-9]*$ ]] || fail "--scale takes a whole number, as 5000 for 1/5000"
[[ "$overlap" =~ ^[0-9]+$ ]] || fail "--overlap takes a whole number of metres"
# Cells stay near-square: 6 x 8 on a portrait page, 8 x 6 on a landscape one.
[ -n "$cells" ] || cells=$([ "$landscape" = 0 ] && echo 6x8 || echo 8x6)
[[ "$cells" =~ ^([1-9][0-9]*)x([1-9][0-9]*)$ ]] || fail "--cells takes columns x rows, as 6x8"
cols=${BASH_REMATCH[1]} rows=${BASH_REMATCH[2]}
[[ "$max_pages" =~ ^[1-9][0-9]*$ ]] || fail "--max-pages takes a whole number"
# Formats and scales as the installed settings give them to the add-on.
settings_list() {
  sed -n "/^\[HKEY_CURRENT_USER\\\\Software\\\\KV\\\\OrvalisV47\\\\$1\]/,/^\[/{s/^\"[0-9]*\"=\"\([^\"\\\\]*\).*/\1/p}" \
    "$config/OrvalisV47.reg" 2>/dev/null | tr '\n' ' ' | sed 's/ $//'
}
formats=$(settings_list Formats) scales=$(settings_list Echelles)
[ -z "$formats" ] || [[ " $formats " == *" $format "* ]] || fail "--format $format is not an installed format: $formats"
[ -z "$scales" ] || [[ " $scales " == *" $scale "* ]] || fail "--scale $scale is not an installed scale: $scales"
[ $(( ${#bbox} > 0 )) -eq 0 ] || [ -z "$extent$area" ] || fail "give one of --bbox, --extent and --area"
[ -z "$extent" ] || [ -z "$area" ] || fail "give one of --bbox, --extent and --area"
if [ -n "$bbox" ]; then
  read -r lon1 lat1 lon2 lat2 <<<"$bbox"
  awk -v a="$lon1" -v b="$lat1" -v c="$lon2" -v d="$lat2" \
    'BEGIN { exit !(a >= -180 && c <= 180 && b >= -90 && d <= 90 && a < c && b < d) }' ||
    fail "--bbox takes LON1 LAT1 LON2 LAT2 in degrees, west, south, east, north (LON1 < LON2, LAT1 < LAT2)"
fi
if [ -n "$extent" ]; then
  read -r ex1 ey1 ex2 ey2 <<<"$extent"
  awk -v a="$ex1" -v b="$ey1" -v c="$ex2" -v d="$ey2" 'BEGIN { exit !(a < c && b < d) }' ||
    fail "--extent takes X1 Y1 X2 Y2 with X1 < X2 and Y1 < Y2 (west, south, east, north)"
fi
if [ -n "$area" ]; then
  [ -f "$area" ] || fail "cannot read the --area file '$area'"
  area=$(cd "$(dirname "$area")" && pwd)/$(basename "$area")
  plain "the --area file name" "$area"
fi
if [ -n "$style" ]; then
  [ -f "$style" ] || fail "cannot read the style file '$style'"
  style=$(cd "$(dirname "$style")" && pwd)/$(basename "$style")
  plain "the style file name" "$style"
fi
if [ -n "$crs" ]; then
  [[ "$crs" =~ ^(EPSG|epsg):[0-9]+$ || "$crs" == local ]] ||
    fail "--crs takes EPSG:n (the system of the data, e.g. EPSG:2154 for Lambert-93) or local"
  crs=${crs^^}; [ "$crs" != LOCAL ] || crs=local
fi
plain --layers "$layers"
plain --title "$title"
plain --streets "$streets"
if [ -n "$streets" ]; then
  IFS='\' read -r -a street_parts <<<"$streets"
  [[ ${#street_parts[@]} -ge 2 && ${#street_parts[@]} -le 3 && -n "${street_parts[-1]}" ]] ||
    fail "--streets takes LAYER\\FIELD, the line layer and its field as the file names them (e.g. roads\\name)"
fi
stem=$(basename "${file%.*}")
stem=${stem%.osm}
# Atlas names keep the letters the host's code page (Windows-1252) holds.
cp1252_name() {
  python3 -c 'import sys
print("".join(c if (c.isalnum() or c == "_") and c.encode("cp1252", "ignore") else "_" for c in sys.argv[1])[:20])' "$1"
}
[ -n "$name" ] || name=$(cp1252_name "$stem")
[ "$(cp1252_name "$name")" = "$name" ] && [ -n "$name" ] ||
  fail "--name takes letters, digits and _ only (at most 20, accented letters of Windows-1252 included)"

out=${out:-$PWD/atlas-$name}
plain "the output folder" "$out"
made_out=0
[ -d "$out" ] || { mkdir -p "$out" && made_out=1; }
out=$(cd "$out" && pwd)
# The run works in a folder of its own inside the output folder: the
# previous results stay until the new ones are complete, and a failed run
# leaves nothing behind.
work=$(mktemp -d "$out/.atlas-make.XXXXXX")
cleanup() {
  rm -rf "$work"
  [ "$made_out" = 0 ] || rmdir "$out" 2>/dev/null || true
}
trap cleanup EXIT
trap 'echo "atlas make: stopped by an unexpected failure at line $LINENO of $0" >&2' ERR

# Quotes and backslashes inside script texts are escaped.
q() { sed 's/\\/\\\\/g; s/"/\\"/g' <<<"$1"; }

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  export XDG_RUNTIME_DIR="$work/.runtime"
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
fi
export ATLAS_REGISTRY="$work/registry.reg"
# A build tree (./atlas make) or the folder of the installed programs (atlas-make).
xgorun_program=$build/apps/xgorun/xgorun
[ -x "$xgorun_program" ] || xgorun_program=$build/xgorun
# One pass of the batch host in the work folder: its progress on the
# terminal (not with quiet), its output kept in NAME.err for the reason of a
# failure.
run() {
  local script=$1 quiet=${2:-} status=0
  # ATLAS_CLOCK="YYYY-MM-DD" fixes the date printed (tests); else today's.
  (cd "$work" && "$xgorun_program" --progress ${ATLAS_CLOCK:+--clock "$ATLAS_CLOCK"} --transcript "${script%.xgs}.txt" "$script" 2>&1 >/dev/null) |
    tee "$work/${script%.xgs}.err" |
    if [ -n "$quiet" ]; then cat >/dev/null; else sed -u -e "/^$script:[0-9]*: /d" -e '/^--- transcript so far ---$/,$d' >&2; fi ||
    status=$?
  [ "${PIPESTATUS[0]}" = 0 ] && [ "$status" = 0 ]
}
reason() { sed -n "s/^$1:[0-9]*: //p" "$work/${1%.xgs}.err" | head -n 1; }

# 1. The data: imported (or a map document of this system opened as it is).
osm=0 data_type=""
if ogrinfo -ro -so -q "$file" xgo_types >/dev/null 2>&1; then
  echo "== open $(basename "$file")"
  load="map open \"$(q "$file")\""
  [ -z "$style" ] || load+=$'\n'"map style \"$(q "$style")\""
else
  echo "== import $(basename "$file")"
  case "${file,,}" in
    *.pbf|*.osm) osm=1 data_type=OSM; layers=${layers:-points,lines,multipolygons} ;;
    *) data_type=$(python3 -c 'import sys; print(sys.argv[1].split(".")[0] or "Import")' "$(basename "$file")") ;;
  esac
  load="map import \"$(q "$file")\" type \"$(q "$data_type")\""
  [ -z "$layers" ] || load+=" layers \"$(q "$layers")\""
  [ -z "$crs" ] || load+=" crs \"$(q "$crs")\""
  [ -z "$style" ] || load+=" style \"$(q "$style")\""
fi
cat >"$work/import.xgs" <<EOF
$load
show extent
show schema
map save "map.gpkg"
EOF
if ! run import.xgs; then
  why=$(reason import.xgs)
  case "$why" in
    *"sans système de coordonnées déclaré"*)
      fail "$(basename "$file") holds projected coordinates but declares no coordinate system ($why).
Give it with --crs EPSG:n (e.g. --crs EPSG:2154 for Lambert-93), or --crs local to go on in a local system (the atlas then lies nowhere in another GIS)." ;;
    *"déclaré inconnu ou inutilisable"* | *"hors des limites de la longitude"*)
      fail "$(basename "$file"): the coordinate system it declares cannot be used: $why
Give the data's system with --crs EPSG:n." ;;
    *"système de coordonnées inconnu"*) fail "--crs $crs: unknown coordinate system ($why)" ;;
    *) fail "the file could not be read: ${why:-see $work/import.txt}" ;;
  esac
fi
report() { sed -n 's/^import //p' "$work/import.txt"; }
count=$(sed -n 's/^map import: \([0-9]*\) objects.*/\1/p' "$work/import.txt" | tail -n 1)
[ "${count:-1}" -gt 0 ] || fail "no object could be read from '$file'"
read -r mx1 my1 mx2 my2 < <(sed -n 's/^extent \(-\?[0-9]*\) \(-\?[0-9]*\) \(-\?[0-9]*\) \(-\?[0-9]*\)$/\1 \2 \3 \4/p' "$work/import.txt" | tail -n 1) || true
[ -n "${mx2:-}" ] || fail "the map gave no extent (see $work/import.txt)"
echo "  ${count:+$count objects; }$(report | sed -n 's/^Système de coordonnées : /map in /p' | head -n 1)"
# What the import took for the user: degrees without a declared system, a
# local system, a declared system replaced.
report | grep -e 'longitude/latitude (EPSG:4326)' -e 'système local' -e 'système déclaré inutilisable' |
  sed 's/^/  note: /' || true
[ "$crs" != local ] || echo "  note: --crs local: the map has a local system (plain metres); the atlas lies nowhere in another GIS"
source_system=$(report | sed -n 's/^Système des données : \([^ ]*\).*/\1/p' | head -n 1)

# 2. The streets the index lists: named highway lines of OpenStreetMap,
# --streets, or the line layer with a name-like field.
schema() { sed -n 's/^schema\t//p' "$work/import.txt"; }
street_type="" street_sub="" street_field="" street_where=""
has_field() { # TYPE SUBTYPE FIELD: the subtype is made of lines and has the field
  schema | awk -F'\t' -v t="$1" -v s="$2" -v f="$3" \
    '$1 == t && $2 == s && $3 == "line" { for (i = 5; i <= NF; ++i) if ($i == f) found = 1 } END { exit !found }'
}
if [ -n "$streets" ]; then
  if [ ${#street_parts[@]} = 3 ]; then
    street_type=${street_parts[0]} street_sub=${street_parts[1]} street_field=${street_parts[2]}
  else
    street_type=${data_type:-Voirie} street_sub=${street_parts[0]} street_field=${street_parts[1]}
  fi
  if ! has_field "$street_type" "$street_sub" "$street_field"; then
    choices=$(schema | awk -F'\t' '$3 == "line" { f = ""; for (i = 5; i <= NF; ++i) f = f (f ? ", " : "") $i;
      printf "    %s (%s lines): %s\n", $2, $4, f }')
    fail "--streets $streets: no line layer '$street_sub' with a field '$street_field'. Line layers and their fields:
${choices:-    (none)}"
  fi
elif [ "$osm" = 1 ]; then
  street_type=OSM street_sub=lines street_field=name
  if has_field OSM lines highway; then
    street_where='"highway" <> "" And '
  else
    echo "  note: the lines have no highway field: every named line is indexed"
  fi
elif [ -z "$data_type" ]; then
  has_field Voirie Rue Nom && street_type=Voirie street_sub=Rue street_field=Nom
else
  # The first name-like field, in this order, of the line layers (the one
  # with most lines first).
  pick=$(schema | awk -F'\t' -v t="$data_type" '
    BEGIN { n = split("name nom street rue name_fr nom_voie nom_rue street_name streetname libelle voie", want, " ") }
    $1 == t && $3 == "line" {
      for (i = 5; i <= NF; ++i) for (k = 1; k <= n; ++k)
        if (tolower($i) == want[k]) printf "%d\t%d\t%s\t%s\n", k, 1000000000 - $4, $2, $i
    }' | sort -t$'\t' -k1,1n -k2,2n | head -n 1)
  if [ -n "$pick" ]; then
    IFS=$'\t' read -r _ _ street_sub street_field <<<"$pick"
    street_type=$data_type
    # Lines of OpenStreetMap converted to another format keep their tags.
    ! has_field "$street_type" "$street_sub" highway || street_where='"highway" <> "" And '
  fi
fi
if [ -n "$street_field" ]; then
  if [ -n "$streets" ] || [ "$osm" = 1 ]; then
    echo "  street index: layer $street_sub, field $street_field${street_where:+, highway lines only}"
  else
    echo "  street index: layer $street_sub, field $street_field${street_where:+, highway lines only} (found by its name; --streets LAYER\\FIELD to choose another)"
  fi
else
  echo "  no street index: no line layer with a name field (name, nom, street, rue...); --streets LAYER\\FIELD names one"
fi
# A name inside a query text (the query language escapes as scripts do).
ql() { q "$1"; }
street_query=""
[ -z "$street_field" ] ||
  street_query="Select From \"$(ql "$street_type")\", \"$(ql "$street_sub")\" Where (${street_where}\"$(ql "$street_field")\" <> \"\") Options (Memorize)"

# 3. The extent, in the map's stored coordinates.
{
  echo 'map open "map.gpkg"'
  if [ -n "$bbox" ]; then
    echo "show region \"EPSG:4326\" $bbox"
  elif [ -n "$extent" ]; then
    [ -n "$source_system" ] || source_system=local
    [[ "$source_system" == EPSG:* || "$source_system" == local ]] ||
      fail "--extent: the data's system has no EPSG code; give the extent with --bbox in degrees"
    echo "show region \"$source_system\" $extent"
  elif [ -n "$area" ]; then
    echo "show region \"$(q "$area")\""
  elif [ -n "$street_query" ]; then
    echo "query \"$(q "$street_query")\""
    echo "show selection-extent"
  fi
} >"$work/extent.xgs"
run extent.xgs quiet || fail "the extent could not be found: $(reason extent.xgs)"
what="the extent of the data"
read -r x1 y1 x2 y2 <<<"$mx1 $my1 $mx2 $my2"
if [ -n "$bbox$extent$area" ]; then
  read -r x1 y1 x2 y2 < <(sed -n 's/^region //p' "$work/extent.txt")
  what="--${bbox:+bbox}${extent:+extent}${area:+area}"
elif [ -n "$street_query" ]; then
  streets_found=$(sed -n 's/^selected \([0-9]*\) objects/\1/p' "$work/extent.txt")
  if [ "${streets_found:-0}" -gt 0 ]; then
    read -r x1 y1 x2 y2 < <(sed -n 's/^selection extent //p' "$work/extent.txt")
    what="the extent of the $streets_found streets"
  fi
fi
[ "$x2" -gt "$x1" ] && [ "$y2" -gt "$y1" ] || fail "the extent covers no area (a single point?)"

# 4. The pages: made over the extent, those holding no data deleted through
# the add-on's deletion (1309: numbers and cross-references stay right).
orientation=1102
[ "$landscape" = 0 ] || orientation=1103
cat >"$work/pages.xgs" <<EOF
map open "map.gpkg"
command 1311
  @167 type 1100 "$(q "$name")"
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
query "$(q "Select From \"Atlas\", \"Pages_$(ql "$name")\" Options (Memorize)")"
select-empty "Atlas" "Pages_$(q "$name")" "*"
EOF
[ "$keep_empty" = 1 ] || cat >>"$work/pages.xgs" <<EOF
command 1309
  answer IDOK "Etes vous sûr de vouloir supprimer les tuiles sélectionnées ?"
EOF
echo 'map save "pages.gpkg"' >>"$work/pages.xgs"
run pages.xgs || fail "the pages could not be made: $(reason pages.xgs)"
read -r grid empty < <(sed -n 's/^selected \([0-9]*\) objects/\1/p' "$work/pages.txt" | tr '\n' ' '; echo) || true
[ -n "${empty:-}" ] || fail "the pages could not be counted (see $work/pages.txt)"
pages=$grid
[ "$keep_empty" = 1 ] || pages=$((grid - empty))
if [ "$keep_empty" = 1 ]; then
  echo "== $pages pages over $what ($empty of them without data, kept: --keep-empty)"
else
  echo "== $pages pages over $what (of $grid; $empty without data left out, --keep-empty keeps them)"
fi
[ "$pages" -le "$max_pages" ] ||
  fail "$pages pages is more than --max-pages $max_pages. Make a smaller area (--bbox LON1 LAT1 LON2 LAT2 in degrees, --area FILE), a smaller scale (e.g. --scale $((scale * 2))), or allow it with --max-pages $pages."

# 5. The atlas: cross-references, document, picture, index, PDF.
echo "== atlas $name: $format at 1/$scale, $overlap m overlap, $cols x $rows cells"
cat >"$work/atlas.xgs" <<EOF
map open "pages.gpkg"
menu 1370
  @168 select 1047 "$(q "$name")"
  @168 click 1
menu 1319
  answer IDOK "Etes vous sûr de vouloir mettre à jour tous les renvois ?"
map save "atlas.gpkg"
snapshot "atlas.png" 1600 $x1 $y1 $x2 $y2
EOF
# The street index (1341) of the named lines, written to index-rues.txt.
if [ -n "$street_query" ]; then
  cat >>"$work/atlas.xgs" <<EOF
query "$(q "$street_query")"
menu 1341
  @100 custom 1001 "select Atlas\\\\Pages_$(q "$name")\\\\NumPage"
  @100 custom 1001 "select Atlas\\\\Carreaux_$(q "$name")\\\\NumCarreau"
  @100 click 1009
  @100 custom 1003 "select $(q "$street_type")\\\\$(q "$street_sub")"
  @100 custom 1006 "select $(q "$street_type")\\\\$(q "$street_sub")\\\\$(q "$street_field")"
  @100 click 1013
  @100 type 1005 "index-rues.txt"
  @100 click 1
  answer IDOK "objets de la sélection ont été indéxés."
EOF
fi
# The cover, first sheet of the PDF: title, area, date, scale and the data's
# source, and its map block (the base map alone) centred on the extent at a
# scale that fits it. The template's texts in braces are replaced in a copy.
cover() {
  local cover=Modele_Couverture$suffix unit bw bh km denominator source_text
  [ -f "$layouts/$cover.xml" ] || return 0
  # A text for the template: XML characters escaped, then sed's own.
  x() { sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g; s/[\\|&]/\\&/g' <<<"$1"; }
  unit=$(sed -n 's/^extent unit \([0-9.]*\) m$/\1/p' "$work/import.txt" | tail -n 1)
  if [ "$osm" = 1 ]; then
    source_text="Données : © les contributeurs d'OpenStreetMap"
  else
    source_text="Données : $(basename "$file")"
  fi
  read -r bw bh < <(sed -n 's/.*<map x="[0-9.]*" y="[0-9.]*" width="\([0-9.]*\)" height="\([0-9.]*\)" name="CarteCouverture".*/\1 \2/p' \
    "$layouts/$cover.xml")
  read -r km denominator < <(awk -v w=$((x2 - x1)) -v h=$((y2 - y1)) -v u="${unit:-0.1}" -v bw="$bw" -v bh="$bh" 'BEGIN {
    d = w * u / bw * 1000; if (h * u / bh * 1000 > d) d = h * u / bh * 1000
    printf "%.1f|%.1f %d\n", w * u / 1000, h * u / 1000, d * 1.06 + 1 }')
  km=${km//./,}
  sed -e "s|{TITRE}|$(x "${title:-Atlas $name}")|" \
    -e "s|{ZONE}|Zone couverte : ${km%|*} km × ${km#*|} km|" \
    -e "s|{DATE}|Imprimé le $(date -d "${ATLAS_CLOCK:-now}" +%-d/%-m/%Y)|" \
    -e "s|{ECHELLE}|Échelle 1/$scale · format $(x "$format") $([ "$landscape" = 0 ] && echo portrait || echo paysage)|" \
    -e "s|{SOURCE}|$(x "$source_text")|" \
    -e "s|name=\"CarteCouverture\"|& centre-x=\"$(((x1 + x2) / 2))\" centre-y=\"$(((y1 + y2) / 2))\" scale=\"$denominator\"|" \
    "$layouts/$cover.xml" >"$work/$cover.xml"
  cat <<EOF
layout import "$cover.xml"
print info "$(q "${title:-Atlas $name}")" "Atlas au 1/$scale de $(q "$(basename "$file")")"
print layout "$cover"
EOF
}
# The whole atlas printed into one PDF: instructions (1353), legend (1352),
# assembly table (1354), then every page through the format's page layout
# (1351), then the street index (1355). Each kind's template is imported
# and chosen (1331-1334) when config/layouts has it for the format.
suffix="_${format}_$([ "$landscape" = 0 ] && echo Portrait || echo Paysage)"
layouts="$config/layouts"
if [ -f "$layouts/Modele_Page$suffix.xml" ]; then
  sheets=()
  for kind in ModeEmploi:1331:1353 Legende:1332:1352 TableauAssemblage:1334:1354 Page:1333:1351; do
    IFS=: read -r template choose print <<<"$kind"
    layout="Modele_$template$suffix"
    [ -f "$layouts/$layout.xml" ] || continue
    cp "$layouts/$layout.xml" "$work/"
    cat >>"$work/atlas.xgs" <<EOF
layout import "$layout.xml"
menu $choose
  @172 select 1047 "$layout"
  @172 click 1
EOF
    sheets+=("$print")
  done
  # The street index's sheets after the pages (1355), when there is an index.
  index_sheets=0
  if [ -n "$street_query" ] && [ -f "$layouts/Modele_Index$suffix.xml" ]; then
    cp "$layouts/Modele_Index$suffix.xml" "$work/"
    echo "layout import \"Modele_Index$suffix.xml\"" >>"$work/atlas.xgs"
    index_sheets=1
  fi
  echo 'print begin "atlas.pdf" pdf' >>"$work/atlas.xgs"
  cover >>"$work/atlas.xgs"
  # Pages in the order of their numbers, row after row ("Pages:" 0 to the
  # largest number, a range read in increasing order).
  for print in "${sheets[@]}"; do
    echo "menu $print" >>"$work/atlas.xgs"
    [ "$print" != 1351 ] ||
      printf '  @173 click 1054\n  @173 type 1055 "0-2147483647"\n  @173 ok\nexpect "dialog closed 173"\n' >>"$work/atlas.xgs"
  done
  [ "$index_sheets" = 0 ] || printf 'command 1355\n  file "index-rues.txt"\n' >>"$work/atlas.xgs"
  echo 'print end' >>"$work/atlas.xgs"
else
  echo "  no page layout Modele_Page$suffix in $layouts: no PDF"
fi
run atlas.xgs || fail "the atlas could not be made: $(reason atlas.xgs)"
[ ! -f "$work/index-rues.txt" ] || echo "  street index: $(($(wc -l <"$work/index-rues.txt") - 1)) lines"
[ ! -f "$work/atlas.pdf" ] || echo "  atlas.pdf: $(pdfinfo "$work/atlas.pdf" 2>/dev/null | sed -n 's/^Pages: *//p') sheets"

# 6. The new results replace the previous ones; results of the previous run
# this one does not make go.
rm -f "$work"/pages.gpkg "$work"/*.err
rm -rf "$work/.runtime"
for old in registry.reg map.gpkg atlas.gpkg atlas.png atlas.pdf index-rues.txt import.xgs import.txt extent.xgs \
  extent.txt pages.xgs pages.txt atlas.xgs atlas.txt transcript.txt Modele_*.xml; do
  for f in "$out"/$old; do
    [ ! -e "$f" ] || [ -e "$work/$(basename "$f")" ] || rm -f "$f"
  done
done
for f in "$work"/*; do mv -f "$f" "$out/"; done
echo "Output in $out: atlas.gpkg (open it in QGIS), atlas.png${street_query:+, index-rues.txt}$([ -f "$out/atlas.pdf" ] && echo ", atlas.pdf")"
