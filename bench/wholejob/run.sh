#!/usr/bin/env bash
# Whole-job benchmark: the batch host as a user runs it, start to end.
#   1. an atlas of A4 pages at 1/5000 with 10 x 10 cells (command 1311, then
#      the extent through command 1312), saved with `map save`;
#   2. the saved document opened again and its pages counted.
# Each job runs under /usr/bin/time -v; the figures are wall time, peak
# memory, and the peak memory above an empty run divided by the objects made.
# The saved document must pass SQLite's integrity and R-tree checks.
#
#   bench/wholejob/run.sh [BUILD_DIR] [SIZE...]
# SIZE is "1000" (25 x 41 = 1 025 pages, 124 026 objects) or "10000"
# (100 x 100 = 10 000 pages, 1.21 million objects); default: both.
# Goals: 1 000 pages made and saved in 0.5 s, opened in 0.3 s; 10 000 pages
# in 5 s; engine memory under 250 bytes an object (bench_xgo tells the
# engine's own share: BM_RectangleWithFiveTexts).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-$root/build/default}
shift || true
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000)

xgorun=$build/apps/xgorun/xgorun
[ -x "$xgorun" ] || { echo "no xgorun in $build (build first)" >&2; exit 2; }
export QT_QPA_PLATFORM=offscreen ATLAS_CONFIG_DIR=${ATLAS_CONFIG_DIR:-$root/config}
work=$(mktemp -d /tmp/wholejob-XXXXXX)
trap 'rm -rf "$work"' EXIT

# A4 at 1/5000 without overlap: pages of about 9 900 x 14 300 dm.
extent() {
    case $1 in
        1000) echo "0 0 240000 580000" ;;    # 25 columns, 41 rows
        10000) echo "0 0 995000 1430000" ;; # 100 columns, 100 rows
        *) echo "unknown size $1" >&2; exit 2 ;;
    esac
}

make_script() {  # size document
    cat <<EOF
map new "Bench"
command 1311
  @167 type 1100 "Bench"
  @167 select 1104 "A4"
  @167 select 1105 "1/5000"
  @167 type 1101 "0"
  @167 type 1107 "0"
  @167 click 1078
  @167 type 1072 "10"
  @167 type 1073 "10"
  @167 click 1083
  @167 click 1
  answer IDOK "Atlas paramétré avec succès."
command 1312
drag $(extent "$1")
  @169 click 1
map save "$2"
EOF
}

open_script() {  # document pages
    cat <<EOF
map open "$1"
query "Select From \"Atlas\", \"Pages_Bench\" Options (Memorize)"
expect "selected $2 objects"
EOF
}

# run NAME SCRIPT: prints "wall_s peak_kb cpu_s"
run() {
    /usr/bin/time -f "%e %M %U %S" -o "$work/$1.time" "$xgorun" --temp-registry "$2" >/dev/null
    read -r wall kb user sys <"$work/$1.time"
    echo "$wall $kb $(echo "$user + $sys" | bc)"
}

printf 'map new "Empty"\n' >"$work/empty.xgs"
read -r wall base_kb cpu < <(run empty "$work/empty.xgs")
printf '%-28s %8s %8s %10s %12s\n' job wall_s cpu_s peak_MB bytes/object
printf '%-28s %8s %8s %10.1f %12s\n' "start only" "$wall" "$cpu" "$(echo "$base_kb / 1024" | bc -l)" "-"
for size in "${sizes[@]}"; do
    doc="$work/atlas$size.gpkg"
    make_script "$size" "$doc" >"$work/make$size.xgs"
    read -r wall kb cpu < <(run "make$size" "$work/make$size.xgs")
    objects=$(sqlite3 "$doc" "SELECT (SELECT COUNT(*) FROM Atlas_Pages_Bench) + (SELECT COUNT(*)
        FROM Atlas_Bandeaux_Bench) + (SELECT COUNT(*) FROM Atlas_Carreaux_Bench) + 1")
    pages=$(sqlite3 "$doc" "SELECT COUNT(*) FROM Atlas_Pages_Bench")
    # The saved file must stay a sound database with sound spatial indexes.
    check=$(sqlite3 "$doc" "PRAGMA integrity_check; SELECT rtreecheck(name) FROM sqlite_master
        WHERE type = 'table' AND name LIKE 'rtree\_%\_geom' ESCAPE '\'" | sort -u)
    [ "$check" = ok ] || { echo "atlas$size.gpkg fails its integrity check: $check" >&2; exit 1; }
    per=$([ "$objects" -gt 0 ] && echo "($kb - $base_kb) * 1024 / $objects" | bc || echo "-")
    printf '%-28s %8s %8s %10.1f %12s\n' "make+save $pages pages" "$wall" "$cpu" "$(echo "$kb / 1024" | bc -l)" "$per"
    printf '%-28s %8s %8s %10s %12s\n' "  objects, document MB" "$objects" "" \
        "$(echo "$(stat -c %s "$doc") / 1048576" | bc -l | cut -c1-5)" ""
    open_script "$doc" "$pages" >"$work/open$size.xgs"
    read -r wall kb cpu < <(run "open$size" "$work/open$size.xgs")
    printf '%-28s %8s %8s %10.1f %12s\n' "open $pages pages" "$wall" "$cpu" "$(echo "$kb / 1024" | bc -l)" ""
done
