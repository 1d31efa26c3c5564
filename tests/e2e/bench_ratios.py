#!/usr/bin/env python3
"""The benchmark step's per-byte check (scripts/bench_ratios.py) over
generated benchmark outputs: a run at 8 times the input whose CPU time per
byte passes 3 times that at 1, or that carries no ratio, fails the step;
ratios up to 3 (a busy machine), other benchmarks and aggregates do not. A
run whose serial line's settle ratio passes 1.3 fails it too.
And scripts/test.sh hands every benchmark's JSON output to it."""
import json
import os
import subprocess
import sys
import tempfile


def run(script, benchmarks):
    with tempfile.NamedTemporaryFile("w", suffix=".json", delete=False) as f:
        json.dump({"context": {}, "benchmarks": benchmarks}, f)
        path = f.name
    try:
        return subprocess.run([sys.executable, script, path], stdout=subprocess.PIPE, text=True).returncode
    finally:
        os.unlink(path)


def per_byte(name, ratio=None, arg=8, **extra):
    bench = {"name": f"{name}/{arg}", "run_type": "iteration", "cpu_time": 1.0, "time_unit": "ms"}
    if ratio is not None:
        bench["ratio_8x_1x"] = ratio
    bench.update(extra)
    return bench


def settle(ratio, index=0):
    return {"name": f"BM_ByteWiseFlashWrite/baud_index:{index}", "run_type": "iteration", "cpu_time": 1.0,
            "settle_ratio": ratio}


def main():
    root = sys.argv[1]
    script = os.path.join(root, "scripts", "bench_ratios.py")
    cases = [
        # (what, benchmarks, exit code wanted)
        ("all flat", [per_byte("BM_CdbPerByte", arg=1), per_byte("BM_CdbPerByte", 1.1)], 0),
        ("busy machine", [per_byte("BM_UbrofPerByte", 2.0), per_byte("BM_AvrPerByte", 2.9)], 0),
        ("at the limit", [per_byte("BM_AvrPerByte", 3.0)], 0),
        ("just past the limit", [per_byte("BM_AvrPerByte", 3.01)], 1),
        ("quadratic reader", [per_byte("BM_CdbPerByte", 1.0), per_byte("BM_CdbTypesPerByte", 7.5)], 1),
        ("quadratic among flat ones", [per_byte("BM_CdbPerByte", 1.0), per_byte("BM_UbrofPerByte", 8.0),
                                       per_byte("BM_AvrPerByte", 1.2)], 1),
        ("no ratio at 8", [per_byte("BM_UbrofPerByte", arg=1), per_byte("BM_UbrofPerByte")], 1),
        ("no per-byte benchmark", [{"name": "BM_Download64K", "run_type": "iteration", "cpu_time": 900.0}], 0),
        ("an absolute time is no ratio", [per_byte("BM_CdbPerByte", 1.0, cpu_time=1e9)], 0),
        ("aggregates are not runs", [per_byte("BM_CdbPerByte", 1.0),
                                     dict(per_byte("BM_CdbPerByte"), run_type="aggregate")], 0),
        ("settle paid once per block", [settle(1.01), settle(1.3, index=2)], 0),
        ("settle paid per answer", [settle(1.01), settle(3.5, index=2)], 1),
        ("settle just past its limit", [settle(1.31)], 1),
    ]
    failures = 0
    for what, benchmarks, wanted in cases:
        got = run(script, benchmarks)
        if got != wanted:
            print(f"{what}: exit {got}, wanted {wanted}")
            failures += 1
    with open(os.path.join(root, "scripts", "test.sh")) as f:
        test_sh = f.read()
    if "--benchmark_out_format=json" not in test_sh or "scripts/bench_ratios.py" not in test_sh:
        print("scripts/test.sh does not check the per-byte ratios")
        failures += 1
    print(f"{len(cases) + 1 - failures} of {len(cases) + 1} cases as wanted")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
