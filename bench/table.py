#!/usr/bin/env python3
"""Prints one table from the JSON results of every benchmark: what was measured, our figure,
the peer's figure measured in the same run, the ratio, and the goal."""
import json
import re
import sys
from pathlib import Path

MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}

# (what, our benchmark, peer benchmark or None, kind, goal value)
# kind "ms": our time under the goal; "ratio": our time / peer time at most the goal;
# "speedup": peer time / our time at least the goal; "counter:<name>": a counter under the goal.
GOALS = [
    ("grid: fill 100,000 rows in blocks of 500 and sort by name", r"^BM_FillAndSortByName", None, "ms", 300),
    ("scan: walk and classify 100,000 files in 5,000 folders", r"^WalkAndClassify", r"^FindTypeF", "ratio", 1.5),
    ("scan: expand a ZIP of 20,000 small files", r"^ExpandArchive", r"^BsdtarExtract", "ratio", 1.2),
    ("scan: walk and probe the content of 100,000 files", r"^WalkAndProbe", r"^FindOnProbedTree", "ratio", 1.5),
    ("scan: expand a 7-Zip archive of 20,000 small files", r"^ExpandSevenZip", r"^BsdtarSevenZip", "ratio", 1.1),
    ("scan: expand a Cabinet of 20,000 small files", r"^ExpandCabinet", r"^BsdtarCabinet", "ratio", 1.1),
    ("scan: peak memory of a 1,000,000-file scan (MB)", r"^PeakMemoryOfAMillionFiles", None, "counter:peak_rss_MB", 400),
    ("audit: match 20,000 executables, 50,000 components", r"^BM_IndexedMatch", r"^BM_PlainWalk", "ms", 50),
    ("audit: whole audit of 10,000 executables, PostgreSQL", r"^BM_WholeAudit/PostgreSQL", None, "ms", 3000),
    ("version info: 1,000 PE files", r"^BM_ReadVersionInfo", r"^BM_Exiftool", "speedup", 20),
    ("hash: SHA-256 of 2 GB in 200 files, warm cache, vs sha256sum", r"^HashMaster/workers:4", r"^Sha256sumMaster",
     "ratio", 1.05),
    ("scan: walk and hash a 2 GB master (no archives), warm cache, vs cat", r"^ScanWithHashes", r"^CatMaster",
     "ratio", 1.3),
    ("report: 100,000 files, 10,000 checked, HTML", r"^BM_HtmlReportAllFiles", None, "ms", 500),
    ("review: image grid from 100,000 images", r"Image", None, "ms", 1000),
    ("review: external grid from 100,000 files", r"External", None, "ms", 1000),
    ("maintenance: save 1,000 client rows, SQLite", r"Save.*SQLite", None, "ms", 2000),
    ("maintenance: import 10,000 clients, SQLite", r"Import.*SQLite", None, "ms", 2000),
]


def load(folder):
    runs = []
    for path in sorted(Path(folder).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") == "aggregate":
                continue
            bench["_program"] = path.stem
            runs.append(bench)
    return runs


def find(runs, pattern):
    if pattern is None:
        return None
    for run in runs:
        if re.search(pattern, run["name"]):
            return run
    return None


def ms(run):
    return run["real_time"] * MS.get(run.get("time_unit", "ns"), 1e-6)


def main():
    runs = load(sys.argv[1] if len(sys.argv) > 1 else "build-bench/bench-results")
    used = set()
    rows = []
    for what, ours_pattern, peer_pattern, kind, goal in GOALS:
        ours = find(runs, ours_pattern)
        if ours is None:
            continue
        used.add(id(ours))
        peer = find(runs, peer_pattern)
        if peer is not None:
            used.add(id(peer))
        if kind.startswith("counter:"):
            value = ours.get(kind.split(":", 1)[1])
            figure = "n/a" if value is None else f"{value:.0f}"
            met = value is not None and value < goal
            rows.append((what, figure, "", "", f"< {goal}", met))
            continue
        our_ms = ms(ours)
        peer_ms = ms(peer) if peer else None
        ratio = ""
        if peer_ms:
            ratio = f"{our_ms / peer_ms:.2f}x" if kind == "ratio" else f"{peer_ms / our_ms:.0f}x faster"
        if kind == "ms":
            goal_text, met = f"< {goal} ms", our_ms < goal
        elif kind == "ratio":
            goal_text, met = f"<= {goal}x peer", peer_ms is not None and our_ms / peer_ms <= goal
        else:
            goal_text, met = f">= {goal}x faster", peer_ms is not None and peer_ms / our_ms >= goal
        rows.append((what, f"{our_ms:.1f} ms", f"{peer_ms:.1f} ms" if peer_ms else "", ratio, goal_text, met))
    for run in runs:
        if id(run) not in used:
            rows.append((f"{run['_program']}: {run['name']}", f"{ms(run):.1f} ms", "", "", "", None))

    header = ("measured", "ours", "peer", "ratio", "goal", "met")
    table = [header] + [(a, b, c, d, e, "" if m is None else ("yes" if m else "NO")) for a, b, c, d, e, m in rows]
    widths = [max(len(row[i]) for row in table) for i in range(len(header))]
    for index, row in enumerate(table):
        print("  ".join(cell.ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * w for w in widths))


if __name__ == "__main__":
    main()
