#!/usr/bin/env python3
"""Lays out records 40 and on of data/levels.json from the designs below; records 0-39 are
written by hand and kept as they stand.

  python3 scripts/level-table.py [--records 100] [data/levels.json]

Each later record is one of four designs, in turn, over a difficulty that rises with the index:

  trap     a big addition before a division by more than a careful crowd holds: the crowd
           that took the big gate is cut to a member or two, the one that took the small gate
           keeps four; multiplications build it up again before the fights. From
           BLADES_FROM on a blade stands right past the division, where the crowd is those few
           members and only the aim decides whether they pass;
  build    multiplications against additions, then a subtraction that a careless crowd meets
           with too few members;
  upgrade  a fight close after the start, sized for the crowd a player has bought by then:
           a player who never bought troops loses it;
  gauntlet many hazards, few gates, a tower at the end (from BLADES_FROM on, a blade first).

Every record brings hazard kinds in a combination and at slots no record before it has, and
every tenth from 59 on is a peak ("isPeak"): a fight there is sized between what the greedy
choice and the careful one bring, so only foresight wins it.

Fights are sized by a model of the crowd: the gates as the player would choose them (the
careful choice weighs the pairs up to the next fight, the greedy one takes what gives more now),
every hazard taking a share of the crowd. The model is a guide; the checker's players decide
(scripts/level-curve.py).
"""

import itertools
import json
import random
import sys

HAZARDS = ["Hammer1", "Hammer2", "cogWheel", "CylinderWheel", "knifeVert", "knifeHoriz", "rotateKnife",
           "Ramp3blade", "Ramp3blade2", "LCogwheel", "RCogWheel", "DoubleCogWheel", "LCylinder", "RCylinder",
           "DoubleCylinder", "LeftCone", "RightCone", "CenterCone", "LatMovCog", "LatMovCylinder", "Wall1",
           "Wall2", "RampCone", "Ramp2Cone"]
TOWERS = ["Tower", "Robo", "Pengu"]
CENTRED = ["cogWheel", "CenterCone", "CylinderWheel"]  # in the middle: both gates stay open
ADD, MUL, DIV, SUB = "Toplama", "Çarpma", "Bölme", "Çıkarma"
PEAKS = {59, 69, 79, 89, 99}
# Late records laid out as gauntlets instead of their turn's design: a trap there leaves the
# crowd a few members, too few for a sloppy aim to cost anything, and a build's division at the
# end undoes whatever its hazards cost, so the record could not get harder for a hand that misses.
GAUNTLETS = {85, 91, 92}
# From here on a trap's division is followed by a blade in the lane: the crowd that meets it is
# the same two to four members for every hand, so only the aim decides whether they pass it. A
# sure hand steers the few round it; an unsteady one walks them in and loses the run. A gauntlet
# opens with one, where its crowd is smallest. The kinds are the ones that catch a small crowd
# whose aim wavers, in the order they are tried.
BLADES_FROM = 62
BLADES = ("rotateKnife", "DoubleCogWheel")
# Fights eased after playing: record -> the share of the modelled size it keeps, where the
# model promised the careful player more than the hazards left him.
EASED = {}
# The last enemy group of a later record, raised (or, where negative, eased) after playing:
# record -> members added. Each was chosen from runs of the average player at the troop level it
# has bought by then, over twenty-odd seeds apart from the curve's (scripts/level-rates.py), so
# that the share of its tries that fail rises from about a tenth at record 40 to nearly half at
# 99 while the expert still wins. Where a record's crowd is the same few members for every
# player, no size of fight tells them apart; those keep the size of the model.
HARDENED = {40: 3, 42: 24, 43: 2, 44: 1, 45: 5, 46: 8, 48: 4, 49: 11, 50: 3, 52: 10, 54: -1, 56: 2,
            57: -2, 58: 24, 59: 51, 60: 9, 61: 29, 62: 3, 63: 27, 64: 2, 66: 6, 67: 105, 69: -12,
            70: 5, 72: 5, 73: 3, 74: 14, 75: 5, 76: 3, 78: 7, 79: 4, 80: 4, 81: 8, 82: 45, 84: 51,
            85: 9, 86: 25, 87: 39, 88: 3, 89: 3, 90: 5, 91: 16, 93: 20, 94: 4, 97: 29, 98: 3,
            99: 15}
# The last tower of a later record, set after playing: record -> power added, or taken where
# negative. Raised at the end of a gauntlet or a late trap, where the crowd an unsteady hand brings
# there spreads widely below the expert's; lowered where a trap leaves two members to meet it past
# a wall.
TOWERS_RAISED = {43: -2, 72: 10, 75: 12, 85: 12, 92: 41}


def after(op, v, n):
    if op == ADD:
        return n + max(0, v)
    if op == MUL:
        return n * v if v > 1 else n
    if op == DIV:
        if v <= 0:
            return n
        return -(-n // v) if n >= v else min(n, 4)
    return n if v <= 0 else max(1, n - v)


def troops_bought(index):
    """The troop level a new player has bought by a record, roughly, from the checker's runs."""
    return min(7, 1 + index // 12)


class Model:
    """The crowd along a record's slots, for a careful or a greedy player."""

    def __init__(self, record, careful, hazard_share):
        self.r, self.careful, self.share = record, careful, hazard_share

    def pairs_to_next_fight(self, k, obstacles_after):
        pairs = []
        for j in range(k, len(self.r["EventNoL"])):
            pairs.append(j)
            if j < len(obstacles_after) and obstacles_after[j] in ("Enemy",) + tuple(TOWERS):
                break
            if len(pairs) == 6:
                break
        return pairs

    def choose(self, k, n, obstacles):
        r = self.r
        if not self.careful:
            a = after(r["EventNoL"][k], r["ValueNoL"][k], n)
            b = after(r["EventNoR"][k], r["ValueNoR"][k], n)
            return max(a, b)
        pairs = self.pairs_to_next_fight(k, obstacles)
        best = -1
        first = n
        for choice in itertools.product((0, 1), repeat=len(pairs)):
            m = n
            for side, j in zip(choice, pairs):
                op, v = (r["EventNoL"][j], r["ValueNoL"][j]) if side == 0 else (r["EventNoR"][j], r["ValueNoR"][j])
                m = after(op, v, m)
            if m > best:
                best = m
                j = pairs[0]
                op, v = (r["EventNoL"][j], r["ValueNoL"][j]) if choice[0] == 0 else (r["EventNoR"][j], r["ValueNoR"][j])
                first = after(op, v, n)
        return first

    def before_each_obstacle(self, start):
        """The crowd as it reaches each obstacle entry (fights sized from it), given sizes so far."""
        r = self.r
        gates, obstacles = len(r["EventNoL"]), r["EngelNo"]
        n, seen, e, t = start, [], 0, 0
        for k in range(max(gates, len(obstacles))):
            if k < gates:
                n = self.choose(k, n, obstacles)
            if k < len(obstacles):
                seen.append(n)
                kind = obstacles[k]
                if kind == "Enemy":
                    amount = r["enemyamounts"][e] if e < len(r["enemyamounts"]) else 0
                    e += 1
                    n -= amount
                elif kind in TOWERS:
                    power = r["toweramounts"][t] if t < len(r["toweramounts"]) else 0
                    t += 1
                    n -= power
                else:
                    n = max(1, round(n * (1 - self.share)))
                if n <= 0:
                    return seen, 0
        return seen, n


def hazard_sets(rng, used):
    """A combination of hazard kinds no record before has used, in a new order."""
    while True:
        count = rng.choice((3, 4, 4, 5))
        kinds = tuple(rng.sample(HAZARDS, count))
        if frozenset(kinds) not in used:
            used.add(frozenset(kinds))
            return list(kinds)


def gates_for(design, pairs, rng, d, trap_at):
    L, R = [], []

    def pair(a, b):
        if rng.random() < 0.5:
            a, b = b, a
        L.append(a)
        R.append(b)

    x = lambda lo, hi: (MUL, rng.randint(lo, hi))
    p = lambda lo, hi: (ADD, rng.randint(lo, hi))
    if design in ("upgrade", "trap"):
        # Two factors first, then a fight: what counts is the crowd the player bought.
        pair((MUL, 2), (MUL, 3))
    else:
        pair(p(4, 10), x(2, 2))
    big = rng.choice((300, 400, 500, 600))
    for k in range(1, pairs):
        if k == trap_at:
            pair((ADD, big), (ADD, rng.randint(1, 3)))
        elif k == trap_at + 1:
            # Past what a careful crowd holds, and at most half what the greedy one brings
            # even after the hazard between: it keeps four, the greedy one two.
            pair((DIV, big * 55 // 100), (DIV, big * 60 // 100))
        elif k > trap_at + 1 and design in ("trap", "upgrade", "build"):
            # Only factors from here on: the four kept and the two left stay four to two.
            pair(x(2, 4), (MUL, 2) if rng.random() < 0.5 else p(1, 3))
        elif k % 3 == 0:
            # A factor against a good sum: which is more depends on the crowd.
            pair((MUL, 2), p(10, 30))
        elif k % 3 == 1:
            pair(p(5, 20), (SUB, rng.randint(2, 6 + int(10 * d))))
        else:
            pair(p(5, 25), (DIV, 2) if rng.random() < 0.3 + 0.3 * d else p(3, 12))
    return L, R


def layout(index, used, mixes):
    """The record at `index`, with a mix of obstacles that no record before it has."""
    for attempt in range(50):
        record = layout_once(index, used, random.Random(1000 + index + 7919 * attempt))
        slots = len(range(3, record["yolSayisi"] - 1, 2))
        mix = frozenset(record["EngelNo"][:slots])
        if mix not in mixes:
            mixes.add(mix)
            return record
    raise SystemExit(f"record {index}: no new mix of obstacles found")


def layout_once(index, used, rng):
    n = index - 40
    d = min(1.0, n / 59)
    design = ("trap", "build", "trap", "upgrade", "trap", "gauntlet")[n % 6]
    if index in PEAKS:
        design = "trap"
    elif index in GAUNTLETS:
        design = "gauntlet"
    slots = 15 + (n * 7) % 5  # 15 to 19
    gate_slots = [s for s in range(2, slots - 1, 2)]
    obstacle_slots = [s for s in range(3, slots - 1, 2)]
    pairs = len(gate_slots)
    trap_at = 2 if design in ("trap", "upgrade") else pairs - 2 if design == "build" else -1
    L, R = gates_for(design, pairs if design != "gauntlet" else max(5, pairs - 2), rng, d, trap_at)
    hazards = hazard_sets(rng, used)
    extra = int(6 * d) + (2 if design == "gauntlet" else 0)  # hazards rise with the index
    while len(hazards) < 3 + extra and len(hazards) < len(HAZARDS):
        k = rng.choice(HAZARDS)
        if k not in hazards:
            hazards.append(k)
    fights = ["Enemy"] * (2 if design != "gauntlet" else 1) + [rng.choice(TOWERS)]
    obstacles = []
    # An early fight after the first two factors where the crowd bought counts; in a trap, the
    # hazards round the big gate and the division stand in the middle of the road, so that
    # either gate can be reached.
    if design in ("upgrade", "trap"):
        obstacles.append("Enemy")
        fights.remove("Enemy")
    if design in ("trap", "upgrade"):
        for k in rng.sample(CENTRED, 2):
            obstacles.append(k)
            if k in hazards:
                hazards.remove(k)
        hazards = [k for k in hazards if k not in CENTRED]
    if design == "gauntlet" and not obstacles:
        pass
    room = len(obstacle_slots) - len(obstacles)
    body = (fights + hazards)[:room]
    tower = [k for k in body if k in TOWERS]
    rest = [k for k in body if k not in TOWERS]
    rng.shuffle(rest)
    if rest and rest[0] == "Enemy" and design == "trap":
        rest.append(rest.pop(0))
    obstacles += rest
    if tower:
        obstacles.insert(max(1, len(obstacles) - 1), tower[0])
    if design == "build":
        # The trap is the last pair but one: nothing to fight after it, and the hazards round
        # it in the middle of the road.
        fights_late = [k for k in obstacles[trap_at - 1:] if k == "Enemy" or k in TOWERS]
        calm = [k for k in obstacles[trap_at - 1:] if k not in fights_late]
        obstacles = [k for k in obstacles[:trap_at - 1]] + calm
        obstacles[1:1] = fights_late
        for j in range(trap_at - 1, min(len(obstacles), pairs)):
            if obstacles[j] not in CENTRED:
                obstacles[j] = CENTRED[(index + j) % len(CENTRED)]
    if design == "trap" and index >= BLADES_FROM and index not in PEAKS:
        blade_after_division(obstacles, trap_at + 1)
    elif design == "gauntlet" and index >= BLADES_FROM:
        blade_after_division(obstacles, 0)
    record = {"yolSayisi": slots, "EventNoL": [g[0] for g in L], "ValueNoL": [g[1] for g in L],
              "EventNoR": [g[0] for g in R], "ValueNoR": [g[1] for g in R], "EngelNo": obstacles,
              "enemyamounts": [], "toweramounts": []}
    if index in PEAKS:
        record["isPeak"] = True
    size_fights(record, index, d)
    if index in HARDENED and record["enemyamounts"]:
        record["enemyamounts"][-1] += HARDENED[index]
    if index in TOWERS_RAISED and record["toweramounts"]:
        record["toweramounts"][-1] += TOWERS_RAISED[index]
    if not record["enemyamounts"]:
        del record["enemyamounts"]
    if not record["toweramounts"]:
        del record["toweramounts"]
    return record


def blade_after_division(obstacles, at):
    """The obstacle at `at` becomes a blade (one from further on where the record holds every
    kind), unless one stands there or just after it already; a fight there moves on, in place of
    the hazard it trades with."""
    if any(k in BLADES for k in obstacles[at:at + 2]):
        return
    if obstacles[at] == "Enemy" or obstacles[at] in TOWERS:
        later = [j for j in range(at + 1, len(obstacles)) if obstacles[j] in HAZARDS]
        if not later:
            return
        obstacles[at], obstacles[later[0]] = obstacles[later[0]], obstacles[at]
    spare = [k for k in BLADES if k not in obstacles]
    if spare:
        obstacles[at] = spare[0]
    else:
        j = next(j for j, k in enumerate(obstacles) if k in BLADES)
        obstacles[at], obstacles[j] = obstacles[j], obstacles[at]


def size_fights(record, index, d):
    """Each fight a share of what the greedy crowd brings there; at a peak, between the greedy
    and the careful crowd."""
    start = troops_bought(index)
    share = 0.15 + 0.75 * d
    for k in record["EngelNo"]:
        if k == "Enemy":
            record["enemyamounts"].append(0)
        elif k in TOWERS:
            record["toweramounts"].append(1)
    e = t = 0
    for k, kind in enumerate(record["EngelNo"]):
        if kind not in ("Enemy",) + tuple(TOWERS):
            continue
        greedy, _ = Model(record, False, 0.2).before_each_obstacle(start)
        careful, _ = Model(record, True, 0.15).before_each_obstacle(start)
        # A modelled crowd that did not get this far meets the smallest fight.
        g = greedy[k] if k < len(greedy) else 3
        c = careful[k] if k < len(careful) else 3
        if k == 0 and kind == "Enemy":
            # Right after two factors: beaten by a crowd of the troops bought doubled, not by one
            # member trebled.
            size = max(3, int(0.9 * start))
        elif index in PEAKS and c > g * 1.4 and kind == "Enemy":
            size = int((g * 1.15 + c * 0.85) / 2)
        else:
            size = int(min(g * share, c * (0.4 if kind == "Enemy" else 0.25)))
        size = max(3, min(int(size * EASED.get(index, 1.0)), 80))
        if kind == "Enemy":
            record["enemyamounts"][e] = size
            e += 1
        else:
            record["toweramounts"][t] = min(size, 25)
            t += 1


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    count = 100
    if "--records" in sys.argv:
        count = int(sys.argv[sys.argv.index("--records") + 1])
    path = args[0] if args else "data/levels.json"
    table = json.load(open(path, encoding="utf-8"))
    records = table["levels"][:40]
    used = {frozenset(k for k in r["EngelNo"] if k in HAZARDS) for r in records}
    mixes = {frozenset(r["EngelNo"]) for r in records}
    for index in range(40, count):
        records.append(layout(index, used, mixes))
    with open(path, "w", encoding="utf-8") as out:
        out.write('{\n  "levels": [\n')
        out.write(",\n".join("    " + json.dumps(r, ensure_ascii=False) for r in records))
        out.write("\n  ]\n}\n")


if __name__ == "__main__":
    main()
