#!/usr/bin/env python3
"""Prints each benchmark's figure and, where it has a reference, the ratio to it.

A benchmark's reference is named in its label as "vs <benchmark name>" (any benchmark of the
same run); otherwise it is its floor: a benchmark whose name starts with "BM_Floor_". A
measured benchmark "BM_X/arg" is paired with the floor of the same argument whose name after
"BM_Floor_" is a prefix of, or equal to, what follows "BM_" — otherwise with the only floor of
that argument. A benchmark with the counter "peak_rss_mib" shows that figure instead of a time.

A benchmark whose sides ran interleaved (bench/interleaved.h) carries its own figures as
counters: "<side> ms" (each side's median) and "<a>/<b>" with "<a>/<b> min" and "<a>/<b> max"
(each ratio's median over the rounds and its spread); they are printed under its line.
"""
import json
import sys


def plain(name):
    """The name without the run options Google Benchmark appends ("/min_time:2.000",
    "/iterations:8", "/manual_time", "/real_time")."""
    parts = [p for p in name.split("/")
             if not (p.startswith(("min_time:", "iterations:", "repeats:"))
                     or p in ("manual_time", "real_time", "process_time"))]
    return "/".join(parts)


def split(name):
    base, _, arg = plain(name).partition("/")
    return base, arg


def figure(b):
    if "peak_rss_mib" in b:
        return b["peak_rss_mib"], "MiB"
    return b["real_time"], b["time_unit"]


def main(path):
    try:
        data = json.load(open(path))
    except (OSError, ValueError):
        return  # the filter matched nothing in this binary
    rows = [b for b in data.get("benchmarks", []) if b.get("run_type", "iteration") == "iteration"]
    by_name = {plain(b["name"]): b for b in rows}
    floors = {}
    for b in rows:
        base, arg = split(b["name"])
        if base.startswith("BM_Floor_"):
            floors.setdefault(arg, []).append((base[len("BM_Floor_"):], b))
    for b in rows:
        base, arg = split(b["name"])
        value, unit = figure(b)
        line = f"{plain(b['name']):<40} {value:12.1f} {unit}"
        ref = None
        label = b.get("label", "")
        if label.startswith("vs "):
            ref = by_name.get(label[3:].strip())
        elif not base.startswith("BM_Floor_"):
            cands = floors.get(arg, [])
            pick = [f for key, f in cands if base[3:].startswith(key) or key.startswith(base[3:])]
            if not pick and len(cands) == 1:
                pick = [cands[0][1]]
            if pick:
                ref = pick[0]
        if ref is not None:
            ref_value, _ = figure(ref)
            if ref_value > 0:
                line += f"   ratio {value / ref_value:.2f} vs {plain(ref['name'])}"
        print(line)
        counters = {k: v for k, v in b.items() if isinstance(v, (int, float))}
        sides = [k for k in counters if k.endswith(" ms")]
        if sides:
            print("    " + "   ".join(f"{k[:-3]} {counters[k]:.4g} ms" for k in sides))
        for k in counters:
            if "/" in k and not k.endswith((" min", " max")):
                low, high = counters.get(k + " min"), counters.get(k + " max")
                print(f"    ratio {k} {counters[k]:.3g} (spread {low:.3g} to {high:.3g})")


if __name__ == "__main__":
    for p in sys.argv[1:]:
        main(p)
