#!/bin/sh
# GDAL and its hundred-odd libraries are loaded only when a command needs
# them: making an atlas, saving it and opening it again do not load GDAL;
# importing a vector file does, and works.
#   gdal_on_demand.sh XGORUN DATA_FOLDER
set -eu
xgorun=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/own.xgs" <<SCRIPT
map new "Ville"
command 1311
  @167 type 1100 "Essai"
  @167 select 1104 "A4"
  @167 select 1105 "1/5000"
  @167 type 1101 "0"
  @167 type 1107 "0"
  @167 click 1078
  @167 type 1072 "4"
  @167 type 1073 "4"
  @167 click 1083
  @167 click 1
  answer IDOK "Atlas paramétré avec succès."
command 1312
drag 0 0 30000 40000
  @169 click 1
map save "$work/atlas.gpkg"
map close
map open "$work/atlas.gpkg"
query "Select From \"Atlas\", \"Pages_Essai\" Options (Memorize)"
expect "selected 12 objects"
SCRIPT

cat >"$work/import.xgs" <<SCRIPT
map import "$data/quartier.geojson" type "Voirie"
expect "map import: 2 objects"
SCRIPT

# run SCRIPT: the script must pass; prints how often libgdal was loaded.
run() {
    LD_DEBUG=files "$xgorun" --temp-registry "$1" >"$work/out" 2>"$work/loader" || {
        cat "$work/out" "$work/loader" | grep -v '^ *[0-9]*:' >&2
        echo "FAILED: $1" >&2
        exit 1
    }
    grep -c 'file=libgdal' "$work/loader" || true
}

own=$(run "$work/own.xgs")
imported=$(run "$work/import.xgs")
echo "libgdal loaded: make+save+open $own time(s), import $imported time(s)"
[ "$own" -eq 0 ] || { echo "FAILED: GDAL loaded by make+save+open" >&2; exit 1; }
[ "$imported" -gt 0 ] || { echo "FAILED: import ran without loading GDAL" >&2; exit 1; }
