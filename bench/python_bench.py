#!/usr/bin/env python3
"""The Python module keltra's time beside the C++ call's, by hand, on one core:

    taskset -c 2 bench/python_bench.py [BUILD_DIR]

The same numbers go through keltra.exact_response and keltra.fit_blocky as through the C++ of
bench/python_counterpart_bench.cc (BUILD_DIR/bin/keltra-bench, default build); each is timed as
the median over 7 runs of its mean time. Aim: the module within 1.2 times the C++ call."""

import json
import math
import os
import subprocess
import sys
import timeit

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "build")
sys.path.insert(0, os.path.join(build, "python"))
import numpy as np  # noqa: E402

import keltra  # noqa: E402


def median_mean(call, number):
    """The median over 7 runs of the mean time of `number` calls, as the C++ side's median."""
    return sorted(timeit.repeat(call, number=number, repeat=7))[3] / number


a = np.array([300.0 ** (i / 19.0) for i in range(20)])
geometry = keltra.wenner(a)
two_layers = keltra.Earth([100, 10], [5])
rho = keltra.exact_response(keltra.Earth([300, 30, 3000], [3, 17]), geometry)
rho = np.array([r * (1 + 0.02 * math.sin(2.4 * i)) for i, r in enumerate(rho)])
python = {
    "ExactResponse": median_mean(lambda: keltra.exact_response(two_layers, geometry), 2000),
    "BlockyFit": median_mean(lambda: keltra.fit_blocky(geometry, rho), 20),
}

output = subprocess.run(
    [os.path.join(build, "bin", "keltra-bench"), "--benchmark_filter=PythonCounterpart",
     "--benchmark_format=json", "--benchmark_repetitions=7",
     "--benchmark_report_aggregates_only=true"],
    check=True, capture_output=True, text=True).stdout
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}
cpp = {}
for b in json.loads(output)["benchmarks"]:
    if b.get("aggregate_name") == "median":
        name = b["run_name"].removeprefix("BM_PythonCounterpart")
        cpp[name] = b["real_time"] * scale[b["time_unit"]]

print(f"{'call':<15} {'C++':>12} {'Python':>12} {'ratio':>7}")
for name, seconds in python.items():
    print(f"{name:<15} {cpp[name] * 1e6:>10.1f}us {seconds * 1e6:>10.1f}us {seconds / cpp[name]:>7.3f}")
