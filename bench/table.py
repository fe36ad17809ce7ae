#!/usr/bin/env python3
"""Prints the table of bench/run: for each row the median figures of ours and of the peer, the
minimum and median ratios, the goal and whether the median meets it.

  table.py RESULTS.json      whole-process rows written by bench/bench.py
  table.py --detail FOLDER   Google Benchmark JSON files: in-process detail, never a verdict

Row kinds: "ratio" ours / peer, at most the goal; "speedup" peer / ours, at least the goal;
"memory" our median peak resident memory in MB, at most the goal; "delta" (ours - base) / peer,
at most the goal: the part of our process that the peer's work stands for."""
import json
import statistics
import sys
from pathlib import Path


def seconds(text_seconds):
    return f"{text_seconds:.3f} s" if text_seconds < 10 else f"{text_seconds:.1f} s"


def megabytes(kib):
    return kib * 1024 / 1e6


def judge(row):
    """(ours, peer, minimum ratio, median ratio, goal text, verdict) of one row."""
    ours, peer, base = row["ours"], row.get("peer"), row.get("base")
    kind, goal = row["kind"], row["goal"]
    o_med, o_min = statistics.median(ours["seconds"]), min(ours["seconds"])
    p_med, p_min = statistics.median(peer["seconds"]), min(peer["seconds"])
    ours_text, peer_text = seconds(o_med), f"{seconds(p_med)} {peer['label']}"
    if kind == "memory":
        value = megabytes(statistics.median(ours["peak_kib"]))
        peer_mb = megabytes(statistics.median(peer["peak_kib"]))
        return (f"{value:.0f} MB", f"{peer_mb:.1f} MB {peer['label']}", "", "",
                f"<= {goal} MB", value <= goal)
    if kind == "speedup":
        low, median = p_min / o_min, p_med / o_med
        return (ours_text, peer_text, f"{low:.0f}x faster", f"{median:.0f}x faster",
                "" if goal is None else f">= {goal}x faster", None if goal is None else median >= goal)
    if kind == "delta":
        b_med, b_min = statistics.median(base["seconds"]), min(base["seconds"])
        ours_text = f"{seconds(o_med - b_med)} ({seconds(o_med)} - {seconds(b_med)})"
        low, median = (o_min - b_min) / p_min, (o_med - b_med) / p_med
    else:
        low, median = o_min / p_min, o_med / p_med
    return (ours_text, peer_text, f"{low:.2f}x", f"{median:.2f}x",
            "" if goal is None else f"<= {goal}x", None if goal is None else median <= goal)


def print_table(header, rows):
    widths = [max(len(str(row[i])) for row in [header] + rows) for i in range(len(header))]
    for index, row in enumerate([header] + rows):
        print("  ".join(str(cell).ljust(widths[i]) for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * w for w in widths))


def whole_process(path):
    data = json.loads(Path(path).read_text())
    rows, notes = [], []
    for row in data["rows"]:
        if "failed" in row:
            rows.append((row["id"], "", "", "", "", "", "", "", "", "FAILED"))
            notes.append(f"{row['id']}: {row['failed'].strip()}")
            continue
        ours, peer, low, median, goal, met = judge(row)
        verdict = "" if met is None else ("met" if met else "NOT MET")
        problem = row["ours"].get("problem")
        if problem:
            # A side that skipped the work is never fast enough.
            verdict = "NOT MET (incomplete)"
            row["note"] = (row.get("note", "") + "; " if row.get("note") else "") + "INCOMPLETE: " + problem
        runs = len(row["ours"]["seconds"])
        load = f"{row['load']:.1f}" if "load" in row else ""
        rows.append((row["id"], row["cache"], load, str(runs), ours, peer, low, median, goal, verdict))
        notes.append(f"{row['id']}: {row['what']}" + (f"; {row['note']}" if row.get("note") else ""))
    print("Whole processes, ours and the peer alternately after one warm-up run each (warm cache);")
    print("ratios of the minimum and of the median times; the verdict judges the median. Load: the")
    print("machine's one-minute load average when the row ended (other work on a shared machine).")
    print()
    print_table(("row", "cache", "load", "runs", "ours (median)", "peer (median)", "min ratio", "median ratio", "goal",
                 "verdict"), rows)
    print()
    for note in notes:
        print(note)
    print(f"\n{len(data['rows'])} rows in {data['seconds'] / 60:.1f} minutes on {data['cpus']} processors")


MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


def detail(folder):
    rows = []
    for path in sorted(Path(folder).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        for bench in data.get("benchmarks", []):
            if bench.get("run_type") != "aggregate":
                time_ms = bench["real_time"] * MS.get(bench.get("time_unit", "ns"), 1e-6)
                rows.append((path.stem, bench["name"], f"{time_ms:.2f} ms"))
    print("In-process detail (Google Benchmark, functions timed inside one process): for finding where")
    print("time goes, not a verdict; the whole-process rows of bench/run are the measure.")
    print()
    print_table(("program", "benchmark", "time"), rows)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--detail":
        detail(sys.argv[2])
    elif len(sys.argv) == 2:
        whole_process(sys.argv[1])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
