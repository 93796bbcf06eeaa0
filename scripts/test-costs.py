#!/usr/bin/env python3
"""Measures how long each test takes and writes tests/test-costs.txt.

CTest packs tests into shared processes by these times (cmake/TestGroups.cmake).
Each test executable of the build runs once, whole, in its own process; a few
run at a time. Usage: scripts/test-costs.py [build folder] [parallel runs]
"""
import concurrent.futures
import json
import os
import pathlib
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent.parent
build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
exes = sorted(p for p in build.glob("test_*") if p.is_file() and os.access(p, os.X_OK) and "." not in p.name)


def run(exe):
    folder = exe.name[len("test_"):]
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "result.json"
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        proc = subprocess.run([str(exe), f"--gtest_output=json:{out}"], cwd=build, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not out.exists():
            return folder, proc.returncode, {}
        data = json.loads(out.read_text())
    times = {}
    for suite in data.get("testsuites", []):
        for test in suite.get("testsuite", []):
            times[f"{folder}.{suite['name']}.{test['name']}"] = round(float(test["time"].rstrip("s")) * 1000)
    return folder, proc.returncode, times


costs = {}
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for folder, code, times in pool.map(run, exes):
        print(f"{folder}: {len(times)} tests, exit code {code}", file=sys.stderr)
        costs.update(times)

target = root / "tests" / "test-costs.txt"
with open(target, "w") as f:
    f.write("# Milliseconds each test took, its executable run whole in one process.\n")
    f.write("# CTest packs tests into shared processes by these times. Written by scripts/test-costs.py.\n")
    for name in sorted(costs):
        f.write(f"{name} {costs[name]}\n")
print(f"{len(costs)} tests written to {target}", file=sys.stderr)
