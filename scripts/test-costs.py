#!/usr/bin/env python3
"""Measures how long each test takes and writes tests/test-costs.txt.

CTest packs tests into shared processes by these times (cmake/TestGroups.cmake).

  scripts/test-costs.py [build folder] [parallel runs]
      Each test executable of the build runs once, whole, in its own process;
      a few run at a time.
  scripts/test-costs.py --from-ctest-log LOG [LOG ...]
      Takes the times from verbose CTest runs (`ctest -V`), such as whole runs
      on the two busy cores CI has. A test's time is its median over the logs;
      a test the logs' entries name but none timed (it crashed) keeps the time
      it had, and a test no entry names any more is dropped.
"""
import concurrent.futures
import json
import os
import pathlib
import re
import statistics
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent.parent
target = root / "tests" / "test-costs.txt"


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


# "12: Test command: /path/test_forms ..." names the executable of entry 12;
# "12: [       OK ] Suite.Test (523 ms)" is one test's result in it.
COMMAND = re.compile(r"^(\d+): Test command: \S*/test_([A-Za-z0-9_]+) \"--gtest_filter=([^\"]*)\"")
RESULT = re.compile(r"^(\d+): \[ +(?:OK|FAILED|SKIPPED) +\] (\S+?)(?:, where .*)? \((\d+) ms\)$")


def times_from_log(path, named):
    folders, times = {}, {}
    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            m = COMMAND.match(line)
            if m:
                folders[m.group(1)] = m.group(2)
                named.update(f"{m.group(2)}.{test}" for test in m.group(3).split(":"))
                continue
            m = RESULT.match(line)
            if m and m.group(1) in folders:
                times[f"{folders[m.group(1)]}.{m.group(2)}"] = int(m.group(3))
    return times


def write(costs, how):
    with open(target, "w") as f:
        f.write(f"# Milliseconds each test took, {how}.\n")
        f.write("# CTest packs tests into shared processes by these times. Written by scripts/test-costs.py.\n")
        for name in sorted(costs):
            f.write(f"{name} {costs[name]}\n")
    print(f"{len(costs)} tests written to {target}", file=sys.stderr)


if len(sys.argv) > 1 and sys.argv[1] == "--from-ctest-log":
    logs = sys.argv[2:]
    if not logs:
        sys.exit("--from-ctest-log needs at least one log")
    named = set()
    runs = [times_from_log(log, named) for log in logs]
    costs = {}
    if target.exists():
        for line in target.read_text().splitlines():
            if line and not line.startswith("#"):
                name, ms = line.rsplit(" ", 1)
                if name in named:
                    costs[name] = int(ms)
    measured = set().union(*runs)
    for name in measured:
        costs[name] = round(statistics.median(r[name] for r in runs if name in r))
    print(f"{len(measured)} tests measured in {len(logs)} logs", file=sys.stderr)
    write(costs, "one whole CTest run" if len(logs) == 1 else f"the median over {len(logs)} whole CTest runs")
    sys.exit(0)

build = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else root / "build").resolve()
jobs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
exes = sorted(p for p in build.glob("test_*") if p.is_file() and os.access(p, os.X_OK) and "." not in p.name)

costs = {}
with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
    for folder, code, times in pool.map(run, exes):
        print(f"{folder}: {len(times)} tests, exit code {code}", file=sys.stderr)
        costs.update(times)
write(costs, "its executable run whole in one process")
