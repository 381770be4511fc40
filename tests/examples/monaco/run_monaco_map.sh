#!/bin/sh
# The printed Monaco atlas as a map one can use, read back from the atlas
# make_monaco.sh made over the principality with the installed
# OpenStreetMap styles:
#  - on the page crossed by the most named streets, the named streets
#    (named highway lines) that cross the page's inner area are written as
#    text on that page's sheet of the PDF (share printed; floor below);
#  - the legend sheet names every class of osm.style that the pages show
#    (worked out here from the map document and the style file, first rule
#    that holds deciding, as the renderer does) and no class they do not.
# Exits 77 (skipped) when there is no atlas because the extract is absent.
# Usage: run_monaco_map.sh SOURCE_DIR ATLAS_DIR
set -eu
src=$1 out=$2
if [ ! -f "$src/../shared/data/monaco-latest.osm.pbf" ]; then
  echo "no OSM extract beside the repository"
  exit 77
fi
python3 - "$out" "$src/config/styles/osm.style" <<'PY'
import csv, io, json, re, subprocess, sys
out, style = sys.argv[1], sys.argv[2]
gpkg = out + "/atlas.gpkg"

def sql(query):
    text = subprocess.run(["ogr2ogr", "-q", "-f", "CSV", "/vsistdout/", "-dialect", "SQLite", "-sql", query, gpkg],
                          check=True, capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(text)))

# Pages: the inner area is the page's frame without its overlap of 50 m
# (the page object is the frame of the sheet's map, overlaps included);
# the document's tables are in metres.
pages = sql("SELECT NumPage AS n, ST_MinX(geom) AS x1, ST_MinY(geom) AS y1, ST_MaxX(geom) AS x2, ST_MaxY(geom) AS y2 "
            "FROM Atlas_Pages_Monaco")
def named_in(p):
    rect = "BuildMbr(%f,%f,%f,%f)" % (float(p["x1"]) + 50, float(p["y1"]) + 50, float(p["x2"]) - 50, float(p["y2"]) - 50)
    rows = sql("SELECT DISTINCT name FROM OSM_lines WHERE highway IS NOT NULL AND name IS NOT NULL AND name <> '' "
               "AND ST_Intersects(geom, %s) = 1" % rect)
    return {r["name"] for r in rows}
best = max(pages, key=lambda p: len(named_in(p)))
streets = named_in(best)

pdf = out + "/atlas.pdf"
count = int(re.search(r"Pages:\s+(\d+)", subprocess.run(["pdfinfo", pdf], check=True, capture_output=True,
                                                          text=True).stdout).group(1))
def words_of(sheet):
    t = subprocess.run(["pdftotext", "-bbox", "-f", str(sheet), "-l", str(sheet), pdf, "-"], check=True,
                       capture_output=True, text=True).stdout
    width = float(re.search(r'<page width="([\d.]+)"', t).group(1))
    return width, [(float(a), float(b), w) for a, b, w in
                   re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', t)]
# A page's own sheet carries its number in the top right corner (its
# neighbours' numbers stand in the middle of the edges).
def sheet_of(number):
    for sheet in range(1, count + 1):
        width, words = words_of(sheet)
        if any(w == number and x > width * 0.7 and y < 60 for x, y, w in words):
            return sheet
    raise SystemExit("no sheet carries page %s" % number)
def legend_sheet():
    for sheet in range(1, count + 1):
        if any(w == "Légende" for _, _, w in words_of(sheet)[1]):
            return sheet
    raise SystemExit("no legend sheet")
# Text in the order it is drawn (-raw): a slanted name comes out in pieces
# on lines of their own, so spaces and line ends are left out of both sides.
def text_of(sheet):
    t = subprocess.run(["pdftotext", "-raw", "-f", str(sheet), "-l", str(sheet), pdf, "-"], check=True,
                       capture_output=True, text=True).stdout
    return re.sub(r"\s+", "", t)
page_text = text_of(sheet_of(best["n"]))
found = [s for s in streets if re.sub(r"\s+", "", s) in page_text]
missing = sorted(streets - set(found))
share = len(found) / max(1, len(streets))
print("page %s: %d of %d named streets written (%.0f %%)" % (best["n"], len(found), len(streets), share * 100))
if missing:
    print("  not written: " + "; ".join(missing))
# The aim is 80 %; today 59 % of the 92 streets of page 1111 are written
# (stairs, parking entrances and tunnels of the old town find no free
# place): this floor keeps what is reached from going back.
ok = len(streets) >= 10 and share >= 0.55

# The legend: classes of the style file present inside the pages.
sections, current = {}, None
for line in open(style, encoding="utf-8"):
    line = "" if line.strip().startswith("#") else line.strip()
    if not line or line.startswith("scale"):
        continue
    m = re.match(r"^\[(.*)\]$", line)
    if m:
        current = sections.setdefault(m.group(1), [])
        continue
    cond = line.split()[0]
    legend = re.search(r'legend="([^"]*)"', line)
    drawn = any(k in line for k in ("line=", "fill=", "point=", "hatch="))
    field, values = (None, None) if cond == "*" else (cond.split("=")[0], cond.split("=")[1])
    current.append((field, None if values in (None, "*") else values.split(","), " hidden" in line,
                    legend.group(1) if legend and drawn else None))
x1, y1 = min(float(p["x1"]) for p in pages), min(float(p["y1"]) for p in pages)
x2, y2 = max(float(p["x2"]) for p in pages), max(float(p["y2"]) for p in pages)
expected = set()
for layer, rules in sections.items():
    fields = sorted({f for f, _, _, _ in rules if f})
    have = set(sql("SELECT * FROM OSM_%s LIMIT 1" % layer)[0].keys())
    cols = [f for f in fields if f in have]
    rows = sql("SELECT %s FROM OSM_%s WHERE ST_Intersects(geom, BuildMbr(%f,%f,%f,%f)) = 1" %
               (", ".join('"%s"' % c for c in cols) or "1", layer, x1, y1, x2, y2))
    for row in rows:
        for field, values, hidden, legend in rules:
            v = row.get(field) if field else "x"
            if not v or (values and v not in values):
                continue
            if legend and not hidden:
                expected.add(legend)
            break
legend_text = text_of(legend_sheet())
absent = sorted(e for e in expected if re.sub(r"\s+", "", e) not in legend_text)
all_names = {l for rules in sections.values() for _, _, _, l in rules if l}
legend_lines = subprocess.run(["pdftotext", "-layout", "-f", str(legend_sheet()), "-l", str(legend_sheet()), pdf, "-"],
                              check=True, capture_output=True, text=True).stdout
extra = sorted(n for n in all_names - expected if re.search(r"(^|  )%s(  |$)" % re.escape(n), legend_lines, re.M))
print("legend: %d classes expected, missing: %s, listed though absent: %s" % (len(expected), absent, extra))
ok = ok and not absent and not extra and len(expected) >= 8
sys.exit(0 if ok else 1)
PY
