#!/usr/bin/env python3
"""Cost of the command-line agenda export, as PDF and as RTF, on the benchmark corpus.

usage: measure_export.py EXPORT_BENCH AGENDA_PROGRAM [N ...]      (default N: 10 100 1000)

For each N: writes the data folder with `EXPORT_BENCH --write-data N DIR`, then runs
`AGENDA_PROGRAM --data DIR --pdf FILE` and `... --rtf FILE` alternately, seven times each after
one warm-up, the whole process every time (start, reading, layout, writing). Prints the median
wall and CPU (user + system) milliseconds per page, peak memory and file size. Pages are the
PDF's (pdfinfo); the RTF holds the same pages of the same layout, so its figures are per the
same page count. The PDF must pass `qpdf --check`.
"""
import os
import re
import resource
import statistics
import subprocess
import sys
import tempfile
import time


def run(cmd):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    t = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    wall = time.perf_counter() - t
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def peak_kb(cmd):
    out = subprocess.run(['/usr/bin/time', '-f', '%M'] + cmd, check=True,
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True).stderr
    return int(out.strip().splitlines()[-1])


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    bench, agenda = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    ns = [int(a) for a in sys.argv[3:]] or [10, 100, 1000]
    work = tempfile.mkdtemp(prefix='agenda-export.')
    for n in ns:
        data = os.path.join(work, f'data{n}')
        subprocess.run([bench, '--write-data', str(n), data], check=True)
        progs = {
            'PDF export': [agenda, '--data', data, '--pdf', os.path.join(work, f'agenda{n}.pdf')],
            'RTF export': [agenda, '--data', data, '--rtf', os.path.join(work, f'agenda{n}.rtf')],
        }
        times = {k: [] for k in progs}
        for cmd in progs.values():
            run(cmd)
        for _ in range(7):
            for k, cmd in progs.items():
                times[k].append(run(cmd))
        info = subprocess.run(['pdfinfo', progs['PDF export'][-1]], check=True, capture_output=True, text=True)
        pages = int(re.search(r'Pages:\s+(\d+)', info.stdout).group(1))
        ok = subprocess.run(['qpdf', '--check', progs['PDF export'][-1]], capture_output=True).returncode == 0
        print(f'\nN = {n} questions, {pages} pages{"" if ok else "  (qpdf --check FAILED)"}')
        print(f'{"program":<12} {"wall ms/page":>13} {"cpu ms/page":>12} {"peak MB":>8} {"bytes":>10}')
        for k, cmd in progs.items():
            wall = statistics.median(t[0] for t in times[k]) * 1000 / pages
            cpu = statistics.median(t[1] for t in times[k]) * 1000 / pages
            print(f'{k:<12} {wall:>13.3f} {cpu:>12.3f} {peak_kb(cmd) / 1024:>8.1f} {os.path.getsize(cmd[-1]):>10}')


if __name__ == '__main__':
    main()
