#!/usr/bin/env python3
"""Prints a ratio table from Google Benchmark JSON output.

Benchmarks that compare implementations are registered as templates or with a
name part per implementation, the engine's first: "BM_Insert<RBMapAdapter>/1024"
and "BM_Insert<StdMapAdapter>/1024", or "BM_Insert/Engine/1024" and
"BM_Insert/std/1024". Rows with the same name apart from the implementation form
one group; every implementation is shown as its time divided by the first one's
(below 1: faster than the engine's, above 1: slower).
"""
import json
import re
import sys


def split(name):
    m = re.match(r'^([^<]*)<([^>]*)>(.*)$', name)
    if m:
        return m.group(1) + m.group(3), m.group(2)
    parts = name.split('/')
    if len(parts) >= 2 and not parts[1].isdigit():
        return '/'.join([parts[0]] + parts[2:]), parts[1]
    return name, ''


def main():
    text = sys.stdin.read()
    if not text.strip():
        return
    data = json.loads(text)
    groups = {}
    order = []
    for b in data.get('benchmarks', []):
        if b.get('run_type') == 'aggregate':
            continue
        key, impl = split(b['name'])
        if key not in groups:
            groups[key] = []
            order.append(key)
        groups[key].append((impl, b['real_time'], b.get('time_unit', 'ns')))
    width = max((len(k) for k in order), default=10)
    for key in order:
        rows = groups[key]
        base = rows[0][1]
        cells = [f'{impl or "-"} {t:.1f}{unit}' + ('' if i == 0 else f' (x{t / base:.2f})') for i, (impl, t, unit) in enumerate(rows)]
        print(f'{key:<{width}}  ' + '  |  '.join(cells))


if __name__ == '__main__':
    main()
