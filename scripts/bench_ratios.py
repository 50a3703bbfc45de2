#!/usr/bin/env python3
"""Runs a Google Benchmark executable, each benchmark in its own process, and
prints one ratio table of the medians.

Benchmarks that compare implementations carry a name part per implementation,
the engine's registered first: "BM_Insert/Engine/1024" and "BM_Insert/std/1024",
or "BM_Insert<RBMapAdapter>/1024" and "BM_Insert<StdMapAdapter>/1024". Rows
with the same name apart from the implementation form one group; each other
implementation (a peer) is shown as the engine's median time divided by the
peer's: "x2.00" means the engine takes twice the peer's time.

Each benchmark runs in a fresh process because a heap fragmented by an earlier
large case slows later small ones.

Usage: bench_ratios.py EXECUTABLE [REGEX]
Environment: BENCH_REPETITIONS (default 5), BENCH_MIN_TIME (seconds per
repetition, default 0.2).
"""
import json
import os
import re
import statistics
import subprocess
import sys


def split(name):
    m = re.match(r'^([^<]*)<([^>]*)>(.*)$', name)
    if m:
        return m.group(1) + m.group(3), m.group(2)
    parts = name.split('/')
    if len(parts) >= 2 and not parts[1].isdigit():
        return '/'.join([parts[0]] + parts[2:]), parts[1]
    return name, ''


def list_benchmarks(exe, regex):
    out = subprocess.run([exe, '--benchmark_list_tests=true', f'--benchmark_filter={regex}'],
                         capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def run_one(exe, name, repetitions, min_time):
    out = subprocess.run([exe, f'--benchmark_filter=^{re.escape(name)}$',
                          f'--benchmark_repetitions={repetitions}', f'--benchmark_min_time={min_time}',
                          '--benchmark_format=json'],
                         capture_output=True, text=True).stdout
    if not out.strip():
        return None, 'ns'
    times = []
    unit = 'ns'
    for b in json.loads(out).get('benchmarks', []):
        if b.get('run_type') == 'aggregate':
            continue
        times.append(b['real_time'])
        unit = b.get('time_unit', 'ns')
    return (statistics.median(times), unit) if times else (None, unit)


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    exe = sys.argv[1]
    regex = sys.argv[2] if len(sys.argv) > 2 else '.'
    repetitions = int(os.environ.get('BENCH_REPETITIONS', '5'))
    min_time = os.environ.get('BENCH_MIN_TIME', '0.2')

    groups = {}
    order = []
    for name in list_benchmarks(exe, regex):
        key, impl = split(name)
        if key not in groups:
            groups[key] = []
            order.append(key)
        t, unit = run_one(exe, name, repetitions, min_time)
        groups[key].append((impl, t, unit))

    width = max((len(k) for k in order), default=10)
    for key in order:
        rows = groups[key]
        ours = rows[0][1]
        cells = []
        for i, (impl, t, unit) in enumerate(rows):
            if t is None:
                cells.append(f'{impl or "-"} (no result)')
                continue
            cell = f'{impl or "-"} {t:.1f}{unit}'
            if i > 0 and ours:
                cell += f' (ours/peer x{ours / t:.2f})'
            cells.append(cell)
        print(f'{key:<{width}}  ' + '  |  '.join(cells), flush=True)


if __name__ == '__main__':
    main()
