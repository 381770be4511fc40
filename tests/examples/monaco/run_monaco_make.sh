#!/bin/sh
# Reads back the Monaco atlas make_monaco.sh made with a fixed clock: the
# first sheet is the cover with the title, the date and the OpenStreetMap
# credit, the document information names the atlas, and the page sheets come
# in the order of their numbers. Exits 77 (skipped) when there is no atlas
# because the extract is absent.
# Usage: run_monaco_make.sh SOURCE_DIR ATLAS_DIR
set -eu
src=$1 work=$2
if [ ! -f "$src/../shared/data/monaco-latest.osm.pbf" ]; then
  echo "no OSM extract beside the repository"
  exit 77
fi
pdf="$work/atlas.pdf"
fail() {
  echo "$*"
  exit 1
}

cover=$(pdftotext -f 1 -l 1 "$pdf" -)
for text in "Atlas de Monaco" "© les contributeurs d'OpenStreetMap" "Imprimé le 13/12/2026" "Échelle 1/5000"; do
  printf '%s\n' "$cover" | grep -qF "$text" || fail "cover without \"$text\": $cover"
done
pdfinfo "$pdf" | grep -q '^Title: *Atlas de Monaco$' || fail "PDF title: $(pdfinfo "$pdf" | grep Title)"
pdfinfo "$pdf" | grep -q '^Creator: *Atlas (xgo)$' || fail "PDF creator: $(pdfinfo "$pdf" | grep Creator)"
pdfinfo "$pdf" | grep -q '^Subject: *Atlas au 1/5000' || fail "PDF subject: $(pdfinfo "$pdf" | grep Subject)"

# The page number of each sheet, read in its box (the NumPage block of the
# page template, millimetres to points).
box=$(sed -n 's/.*<text x="\([0-9.]*\)" y="\([0-9.]*\)" width="\([0-9.]*\)" height="\([0-9.]*\)" name="NumPage".*/\1 \2 \3 \4/p' \
  "$src/config/layouts/Modele_Page_A4_Portrait.xml")
set -- $(echo "$box" | awk '{ printf "%d %d %d %d", $1 * 72 / 25.4, $2 * 72 / 25.4, $3 * 72 / 25.4 + 1, $4 * 72 / 25.4 + 1 }')
sheets=$(pdfinfo "$pdf" | sed -n 's/^Pages: *//p')
numbers=""
i=1
while [ "$i" -le "$sheets" ]; do
  n=$(pdftotext -f "$i" -l "$i" -x "$1" -y "$2" -W "$3" -H "$4" "$pdf" - | tr -d ' \f' | grep -E '^[0-9]{4}$' || true)
  numbers="$numbers${n:+$n }"
  i=$((i + 1))
done
count=$(echo $numbers | wc -w)
[ "$count" -ge 4 ] || fail "page sheets expected, found $count: $numbers"
sorted=$(echo $numbers | tr ' ' '\n' | sort -n | tr '\n' ' ')
[ "$(echo $numbers)" = "$(echo $sorted)" ] || fail "pages out of order: $numbers"
# They follow the cover, the instructions, the legend and the assembly table.
first=$(pdftotext -f 5 -l 5 -x "$1" -y "$2" -W "$3" -H "$4" "$pdf" - | tr -d ' \f' | grep -E '^[0-9]{4}$' || true)
[ "$first" = "${numbers%% *}" ] || fail "sheet 5 is not the first page: [$first]"
echo "monaco make: cover checked, $count pages in order: $numbers"
