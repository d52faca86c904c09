#!/usr/bin/env python3
"""The level curve of a table: the checker's players over seeds 1-5, and the figures the table
is designed to meet.

  python3 scripts/level-curve.py [--binary build/troopdash] [--levels data/levels.json]
                                 [--jobs 6] [--out DIR] [--chart docs/level-chart.svg]

Runs (at most --jobs at a time, each on one core): expert, average and novice as new players
with seeds 1-5, greedy with seed 1, and the expert at fixed troop levels 1, 10, 20 and 30.
The JSON lines of every run are kept in --out (default: a temporary folder). With --chart it
draws expert, average and novice with seed 1 side by side into that file.

Figures (a record "lost" is one failed three times; "losses" of a record count every failed
try over the five seeds):
  expert       records won, per seed (all of them, by design)
  average      the first ten won at the first try on every seed; records won per seed (at least
               90 of 100); rank correlation of losses with the index (at least 0.6); records
               lost on more than two of the five seeds, outside the marked peaks (none)
  novice       the first record lost (stuck at) per seed, and on the median seed (8 to 30)
  greedy       records ended with at most 80 % of the expert's troops, or lost (a third or more)
  upgrades     records the expert wins at troop level 1 and at 10 (ten or more apart)
  run length   the longest run of the first ten and of all records, per run (20-45 s, 75 s)
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

SEEDS = range(1, 6)


def runs():
    for player in ("expert", "average", "novice"):
        for seed in SEEDS:
            yield f"{player}-{seed}", ["--player", player, "--seed", str(seed)]
    yield "greedy-1", ["--player", "greedy", "--seed", "1"]
    for level in (1, 10, 20, 30):
        yield f"expert-tl{level}", ["--player", "expert", "--seed", "1", "--troop-level", str(level)]


def play(binary, levels, out, name, args, core):
    path = os.path.join(out, name + ".jsonl")
    command = ["taskset", "-c", str(core), binary, "--check-levels", "--levels", levels] + args
    with open(path, "w") as f:
        subprocess.run(command, stdout=f, stderr=subprocess.DEVNULL, check=False)
    return name, [json.loads(line) for line in open(path) if '"level"' in line]


def ranks(values):
    order = sorted(range(len(values)), key=lambda i: values[i])
    r = [0.0] * len(values)
    i = 0
    while i < len(order):
        j = i
        while j + 1 < len(order) and values[order[j + 1]] == values[order[i]]:
            j += 1
        for k in range(i, j + 1):
            r[order[k]] = (i + j) / 2
        i = j + 1
    return r


def spearman(xs, ys):
    rx, ry = ranks(xs), ranks(ys)
    mx, my = statistics.mean(rx), statistics.mean(ry)
    num = sum((a - mx) * (b - my) for a, b in zip(rx, ry))
    den = (sum((a - mx) ** 2 for a in rx) * sum((b - my) ** 2 for b in ry)) ** 0.5
    return num / den if den else 0.0


def won(r):
    return r["result"] == "won"


def failed_tries(r):
    return r["tries"] - 1 if won(r) else r["tries"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/troopdash")
    ap.add_argument("--levels", default="data/levels.json")
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--out")
    ap.add_argument("--chart")
    a = ap.parse_args()
    out = a.out or tempfile.mkdtemp(prefix="level-curve-")
    os.makedirs(out, exist_ok=True)
    table = json.load(open(a.levels, encoding="utf-8"))["levels"]
    peaks = {i for i, r in enumerate(table) if r.get("isPeak")}
    n = len(table)
    cores = sorted(os.sched_getaffinity(0))
    with ThreadPoolExecutor(a.jobs) as pool:
        jobs = [pool.submit(play, a.binary, a.levels, out, name, args, cores[i % a.jobs % len(cores)])
                for i, (name, args) in enumerate(runs())]
        results = dict(j.result() for j in jobs)

    print(f"table: {n} records, peaks {sorted(peaks)}; runs in {out}")
    print("expert won per seed:", [sum(map(won, results[f"expert-{s}"])) for s in SEEDS])

    avg = [results[f"average-{s}"] for s in SEEDS]
    first_try = all(won(r) and r["tries"] == 1 for run in avg for r in run[:10])
    print("average: first ten at the first try on every seed:", first_try)
    print("average won per seed:", [sum(map(won, run)) for run in avg])
    losses = [sum(failed_tries(run[i]) for run in avg) for i in range(n)]
    print("average losses per record (failed tries over 5 seeds):", "".join(
        str(x) if x < 10 else "+" for x in losses))
    print(f"average rank correlation of losses with the index: {spearman(list(range(n)), losses):.2f}")
    lost_on = [sum(not won(run[i]) for run in avg) for i in range(n)]
    over = [i for i in range(n) if lost_on[i] > 2 and i not in peaks]
    print("average records lost on more than 2 of 5 seeds outside the peaks:", over,
          "; at the peaks:", {i: lost_on[i] for i in sorted(peaks)})

    stuck = []
    for s in SEEDS:
        lost = [r["level"] for r in results[f"novice-{s}"] if not won(r)]
        stuck.append(lost[0] if lost else None)
    known = sorted(x for x in stuck if x is not None)
    median = known[len(known) // 2] if len(known) == len(stuck) else None
    print("novice first stuck per seed:", stuck, "; median seed:", median,
          "; won per seed:", [sum(map(won, results[f"novice-{s}"])) for s in SEEDS])

    greedy, expert = results["greedy-1"], results["expert-1"]
    poorer = [g["level"] for g, e in zip(greedy, expert) if not won(g) or g["troops"] <= 0.8 * e["troops"]]
    print(f"greedy: {len(poorer)} of {n} records with at most 80 % of the expert's troops or lost")

    print("expert won at troop level 1, 10, 20, 30:",
          [sum(map(won, results[f"expert-tl{t}"])) for t in (1, 10, 20, 30)])
    longest_first = max(r["seconds"] for run in results.values() for r in run[:10])
    shortest_first = min(r["seconds"] for run in results.values() for r in run[:10] if won(r))
    print(f"run length, first ten: {shortest_first:.1f} to {longest_first:.1f} s")
    for name in sorted(results):
        worst = max(results[name], key=lambda r: r["seconds"])
        if worst["seconds"] > 75:
            print(f"  {name}: record {worst['level']} takes {worst['seconds']} s")
    print("longest run anywhere:", max(r["seconds"] for run in results.values() for r in run), "s")

    if a.chart:
        names = ",".join(("expert", "average", "novice"))
        command = [a.binary, "--check-levels", "--levels", a.levels, "--player", names, "--seed", "1", "--chart", a.chart]
        subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
        print("chart:", a.chart)


if __name__ == "__main__":
    sys.exit(main())
