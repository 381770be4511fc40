#!/usr/bin/env python3
"""Runs every benchmark and prints one table: each measure with its goal and,
where the benchmark measures one beside it, the ratio against the
straightforward algorithm run on the same data.

    bench/table.py [BUILD_DIR] [--filter REGEX] [--no-wholejob] [--markdown]

BUILD_DIR defaults to build/default (a release build: `./atlas build`).
Each Google Benchmark program runs once with JSON output; the whole-job
script (bench/wholejob/run.sh 1000) runs the batch host as a user would.
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Goals by benchmark name (first match wins); None: measured, no goal.
GOALS = [
    (r"^BM_GenerateAtlas", "1 000 pages (124 000 objects) made + saved in 0.5 s (whole job below)"),
    (r"^BM_FullUpdate", "100 000 tiles' cross-references in < 1 s"),
    (r"^BM_DeleteThousandTiles", "1 000 of 100 000 tiles deleted in 0.1 s"),
    (r"^BM_RenumberOneTile", "one tile of 100 000 renumbered at once (< 0.1 s)"),
    (r"^BM_ScansVersusLookups", "same values as the plain scans; ratio reported"),
    (r"^BM_UpdateParts", "where the full update's time goes"),
    (r"^BM_ConcatenateAtlas|^BM_LargeTileFromSelection", "large tiles: interactive on 10 000 pages"),
    (r"^BM_PrintDenseSheets|^BM_bench_print", ">= 30 pages/s with labels"),
    (r"^BM_.*[Ii]ndex$|^BM_bench_index", "100 000 streets against 130 000 pages and cells in 0.5 s"),
    (r"^BM_DesktopStartup", "xgohost on the demo town: first frame in < 1 s"),
    (r"^BM_DesktopRedraw", "each full-screen redraw of the demo town < 100 ms (worker thread)"),
    (r"^BM_Render", "a full-screen redraw of the demo town under 100 ms"),
    (r"^BM_RectangleWithFiveTexts", "<= 250 bytes an object"),
    (r"^BM_SaveManySubtypes", "linear: 2 000 subtypes saved in <= 16 x the time of 125"),
    (r"^BM_MenuState", "menu states answered in microseconds"),
]


# Programs that print their own lines instead of a Google Benchmark report.
TEXT_PROGRAMS = {"bench_index", "bench_print"}


def program_arguments(build, program, scratch):
    """The arguments a text program needs: bench_print prints the densest
    pages of a generated town, made once here."""
    if program.name != "bench_print":
        return []
    town = Path(scratch) / "town.gpkg"
    subprocess.run([str(build / "examples/towngen/towngen"), str(town)], check=True, capture_output=True)
    return [str(town), "200", str(Path(scratch) / "print.pdf")]


def monaco_arguments(build, scratch):
    """bench_print on OpenStreetMap pages: the Monaco extract beside the
    repository imported with its installed styles (none: no run)."""
    data = Path(__file__).resolve().parent.parent.parent / "shared/data/monaco-latest.osm.pbf"
    if not data.exists():
        return None
    script = Path(scratch) / "monaco.xgs"
    script.write_text('map import "%s" layers "points,lines,multipolygons" type "OSM"\nmap save "monaco.gpkg"\n' % data)
    subprocess.run([str(build / "apps/xgorun/xgorun"), "--temp-registry", str(script)], check=True,
                   capture_output=True, cwd=scratch)
    return [str(Path(scratch) / "monaco.gpkg"), "100", "", "2000", "3718600,48423000,3751100,48455300"]


def goal_for(name):
    for pattern, goal in GOALS:
        if re.search(pattern, name):
            return goal
    return ""


def fmt_time(value, unit):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[unit]
    seconds = value * scale
    if seconds >= 1:
        return f"{seconds:.2f} s"
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.1f} ms"
    return f"{seconds * 1e6:.1f} us"


def fmt_counter(key, value):
    if isinstance(value, float) and value != int(value):
        text = f"{value:.3g}" if abs(value) < 1000 else f"{value:,.0f}"
    else:
        text = f"{int(value):,}"
    return f"{key} {text}"


def run_google_benchmarks(build, filt):
    rows = []
    programs = sorted(p for p in (build / "bench").glob("*/bench_*") if os.access(p, os.X_OK) and p.is_file())
    if not programs:
        sys.exit(f"no benchmark programs in {build}/bench (build first: ./atlas build)")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", ATLAS_CONFIG_DIR=str(ROOT / "config"))
    scratch_dir = tempfile.TemporaryDirectory(prefix="atlas-bench-")
    scratch = scratch_dir.name
    for program in programs:
        text_report = program.name in TEXT_PROGRAMS
        if text_report and filt and not re.search(filt, program.name):
            continue
        args = [str(program)] + program_arguments(build, program, scratch) if text_report else [
            str(program), "--benchmark_format=json"]
        if filt and not text_report:
            args.append(f"--benchmark_filter={filt}")
        print(f"running {program.name} ...", file=sys.stderr, flush=True)
        done = subprocess.run(args, capture_output=True, text=True, env=env, cwd=program.parent)
        if done.returncode != 0:
            rows.append((program.name, "failed", done.stderr.strip().splitlines()[-1:] or [""], ""))
            continue
        try:
            report = json.loads(done.stdout)
        except json.JSONDecodeError:
            # A program of its own: each line it prints is a measure.
            for line in done.stdout.splitlines():
                if line.strip():
                    rows.append((program.name, "", [line.strip()], goal_for("BM_" + program.name)))
            continue
        for b in report.get("benchmarks", []):
            if b.get("run_type") == "aggregate" or b.get("error_occurred"):
                if b.get("error_occurred"):
                    rows.append((b["name"], "error", [b.get("error_message", "")], goal_for(b["name"])))
                continue
            skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                    "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
                    "label", "aggregate_name", "aggregate_unit"}
            counters = [fmt_counter(k, v) for k, v in b.items() if k not in skip and isinstance(v, (int, float))]
            time = fmt_time(b["real_time"], b["time_unit"]) + f" (cpu {fmt_time(b['cpu_time'], b['time_unit'])})"
            rows.append((f"{program.name}: {b['name']}", time, counters, goal_for(b["name"])))
    # bench_print once more on OpenStreetMap pages with their styles and names.
    for program in programs:
        if program.name != "bench_print" or (filt and not re.search(filt, program.name)):
            continue
        args = monaco_arguments(build, scratch)
        if not args:
            continue
        print("running bench_print on Monaco ...", file=sys.stderr, flush=True)
        done = subprocess.run([str(program)] + args, capture_output=True, text=True, env=env, cwd=program.parent)
        lines = done.stdout.splitlines() if done.returncode == 0 else done.stderr.strip().splitlines()[-1:]
        for line in lines:
            if line.strip():
                rows.append(("bench_print (Monaco, OpenStreetMap styles)", "" if done.returncode == 0 else "failed",
                             [line.strip()], ">= 100 pages/s with styles and names"))
    return rows


def run_wholejob(build):
    print("running bench/wholejob/run.sh 1000 ...", file=sys.stderr, flush=True)
    done = subprocess.run([str(ROOT / "bench/wholejob/run.sh"), str(build), "1000"], capture_output=True,
                          text=True)
    if done.returncode != 0:
        return [("wholejob", "failed", [done.stderr.strip()[-200:]], "")]
    goals = {"start only": "", "make+save": "0.5 s", "open": "0.3 s"}
    rows = []
    for line in done.stdout.splitlines()[1:]:
        m = re.match(r"^(\S.*?)\s{2,}(\S+)\s+(\S+)\s+(\S+)(?:\s+(\S+))?$", line.rstrip())
        if not m:
            continue
        job, wall, cpu, peak, per = m.groups()
        per = per or "-"
        cpu = f"{float(cpu):.2f}" if re.match(r"^[0-9.]+$", cpu) else cpu
        goal = next((g for k, g in goals.items() if job.startswith(k)), "")
        counters = [f"peak {peak} MB"] + ([f"{per} bytes/object"] if per not in ("-", "") else [])
        rows.append((f"whole job: {job}", f"{wall} s (cpu {cpu} s)", counters, goal))
    return rows


def main():
    args = sys.argv[1:]
    build = ROOT / "build/default"
    filt, wholejob, markdown = None, True, False
    while args:
        a = args.pop(0)
        if a == "--filter" and args:
            filt = args.pop(0)
        elif a == "--no-wholejob":
            wholejob = False
        elif a == "--markdown":
            markdown = True
        elif a in ("-h", "--help"):
            print(__doc__)
            return
        else:
            build = Path(a).resolve()
    rows = run_google_benchmarks(build, filt)
    if wholejob:
        rows += run_wholejob(build)
    load = os.getloadavg()[0]
    if markdown:
        print(f"Load average while measuring: {load:.1f} on {os.cpu_count()} cores.\n")
        print("| benchmark | time | measures | goal |")
        print("|---|---|---|---|")
        for name, time, counters, goal in rows:
            print(f"| {name} | {time} | {', '.join(counters)} | {goal} |")
    else:
        print(f"load average {load:.1f} on {os.cpu_count()} cores")
        for name, time, counters, goal in rows:
            print(f"{name}\n    {time}" + (f"; {', '.join(counters)}" if counters else "") +
                  (f"\n    goal: {goal}" if goal else ""))


if __name__ == "__main__":
    main()
