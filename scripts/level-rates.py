#!/usr/bin/env python3
"""How often each record stops a player: the share of its tries that fail, record by record, over
seeds apart from the curve's. The later fights of the table (HARDENED and TOWERS_RAISED in
scripts/level-table.py) are sized from these shares.

  python3 scripts/level-rates.py [--binary build/troopdash] [--levels data/levels.json]
                                 [--player average] [--seeds 101-124] [--jobs 6]

Plays the player as a new player (coins carried over, up to three tries a record) once per seed
and the expert once, each check on one core, and prints per record the share of the player's
tries that failed, the share the table aims at (none before record 40, about a tenth there,
rising to nearly half at 99) and the troops the expert brings to the finish: a fight raised past
them stops the expert too. Twenty-odd seeds tell a share to about a tenth either way.
"""

import argparse
import json
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def aimed_share(index):
    return 0.0 if index < 40 else 0.08 + 0.37 * (index - 40) / 59


def play(binary, levels, player, seed, core):
    command = ["taskset", "-c", str(core), binary, "--check-levels", "--levels", levels, "--player", player,
               "--seed", str(seed)]
    out = subprocess.run(command, capture_output=True, text=True, check=False).stdout
    return [json.loads(line) for line in out.splitlines() if '"level"' in line]


def seed_range(text):
    first, _, last = text.partition("-")
    return range(int(first), int(last or first) + 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", default="build/troopdash")
    ap.add_argument("--levels", default="data/levels.json")
    ap.add_argument("--player", default="average")
    ap.add_argument("--seeds", default="101-124")
    ap.add_argument("--jobs", type=int, default=6)
    a = ap.parse_args()
    cores = sorted(os.sched_getaffinity(0))
    seeds = list(seed_range(a.seeds))
    with ThreadPoolExecutor(a.jobs) as pool:
        expert = pool.submit(play, a.binary, a.levels, "expert", 1, cores[0])
        runs = [pool.submit(play, a.binary, a.levels, a.player, s, cores[(k + 1) % a.jobs % len(cores)])
                for k, s in enumerate(seeds)]
        expert, runs = expert.result(), [r.result() for r in runs]
    if not expert or any(len(run) != len(expert) for run in runs):
        print(f"{a.binary}: a check of {a.levels} printed fewer records than the table holds", file=sys.stderr)
        return 1
    for i, e in enumerate(expert):
        tries = sum(run[i]["tries"] for run in runs)
        failed = sum(run[i]["tries"] - (run[i]["result"] == "won") for run in runs)
        troops = e["troops"] if e["result"] == "won" else 0
        print(f"record {i:3}: {failed / tries:.2f} of {a.player}'s tries failed (aimed at {aimed_share(i):.2f}); "
              f"the expert {'brings ' + str(troops) + ' troops' if troops else 'fails'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
