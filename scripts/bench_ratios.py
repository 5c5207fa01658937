#!/usr/bin/env python3
"""Prints each benchmark's time and, where a floor exists, the ratio to it.

A floor is a benchmark whose name starts with "BM_Floor_". A measured benchmark "BM_X/arg"
is paired with the floor of the same argument whose name after "BM_Floor_" is a prefix of, or
equal to, what follows "BM_" — otherwise with the only floor of that argument.
"""
import json
import sys


def split(name):
    base, _, arg = name.partition("/")
    return base, arg


def main(path):
    try:
        data = json.load(open(path))
    except (OSError, ValueError):
        return  # the filter matched nothing in this binary
    rows = [b for b in data.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    floors = {}
    for b in rows:
        base, arg = split(b["name"])
        if base.startswith("BM_Floor_"):
            floors.setdefault(arg, []).append((base[len("BM_Floor_"):], b))
    for b in rows:
        base, arg = split(b["name"])
        t = b["real_time"]
        unit = b["time_unit"]
        line = f"{b['name']:<55} {t:14.1f} {unit}"
        if not base.startswith("BM_Floor_"):
            cands = floors.get(arg, [])
            pick = [f for key, f in cands if base[3:].startswith(key) or key.startswith(base[3:])]
            if not pick and len(cands) == 1:
                pick = [cands[0][1]]
            if pick:
                f = pick[0]
                line += f"   ratio {t / f['real_time']:.2f} vs {f['name']}"
        print(line)


if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
