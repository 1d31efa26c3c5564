#!/usr/bin/env python3
"""Checks the per-byte benchmarks in a Google Benchmark JSON file (written
with --benchmark_out=FILE --benchmark_out_format=json): every run at 8 times
the input (a name ending in "PerByte/8") must carry its "ratio_8x_1x", the
CPU time per byte over that of the run at 1, and none may pass the limit
(default 3: a reader whose cost grows with the square of its input shows 7 or
more, a busy machine up to 2). A run that reports a "settle_ratio" (the
serial line's virtual time over the same without the waits for the line to
fall quiet) may not pass SETTLE_LIMIT. Ratios, never absolute times. Prints
one line per ratio; exits 1 when one is missing or too high."""
import argparse
import json
import sys


# A byte-by-byte write pays the settle once per block, not once per byte:
# on virtual time it comes to about 1.01.
SETTLE_LIMIT = 1.3


def check(path, limit):
    with open(path) as f:
        data = json.load(f)
    failed = False
    for bench in data.get("benchmarks", []):
        name = bench.get("name", "")
        settle = bench.get("settle_ratio")
        if settle is not None and bench.get("run_type") != "aggregate":
            if settle > SETTLE_LIMIT:
                print(f"{name}: settle_ratio {settle:.2f} passes {SETTLE_LIMIT}: the line's settle is paid per answer")
                failed = True
            else:
                print(f"{name}: settle_ratio {settle:.2f}")
        if bench.get("run_type") == "aggregate" or not name.split("/")[0].endswith("PerByte"):
            continue
        if not name.endswith("/8"):
            continue
        ratio = bench.get("ratio_8x_1x")
        if ratio is None:
            print(f"{name}: no ratio_8x_1x (did the run at 1 not happen?)")
            failed = True
        elif ratio > limit:
            print(f"{name}: ratio_8x_1x {ratio:.2f} passes {limit}: its cost grows faster than its input")
            failed = True
        else:
            print(f"{name}: ratio_8x_1x {ratio:.2f}")
    return not failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", nargs="+")
    parser.add_argument("--limit", type=float, default=3.0)
    args = parser.parse_args()
    ok = all([check(path, args.limit) for path in args.json])
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
