#!/usr/bin/env python3
"""Runs the large-device benchmarks and prints the table of speed aims (markdown).

    bench_table.py [--build build] [--sizes 1000,5000,20000,80000] [--no-instructions]
                   [--render-instructions]

One run of the benchmark program gives the times side by side: the 500-variable page show against
the raw transform (alone and with a raw HTML parse of its output), intake and tree of a first and of a
replacing document against a raw libxml2 parse of the same text, page preparation per variable, and
`lumivex render` of generated devices offline and online (CPU time per variable, peak memory).

Times drift on a busy machine; instruction counts do not. Unless --no-instructions is given, each
measured operation is run once more under callgrind (valgrind) with counting only inside the measured
part, and the table shows instructions per variable and their spread from the smallest to the largest
size. --render-instructions also counts whole `lumivex render` runs under callgrind (slow).
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

SHOW = "BM_ShowPageOf500Variables"
RAW_TRANSFORM = "BM_RawTransformOf500Variables/html_parse:0"
RAW_TRANSFORM_HTML = "BM_RawTransformOf500Variables/html_parse:1"


def intake(size, replacing):
    return "BM_IntakeAndTree/variables:%d/replacing:%d" % (size, 1 if replacing else 0)


def raw_parse(size):
    return "BM_RawParse/%d" % size


def prepare(size):
    return "BM_PrepareEveryPage/%d" % size


def render(size, online):
    return "BM_Render/variables:%d/online:%d/iterations:1/manual_time" % (size, 1 if online else 0)


def run_benchmarks(program, names):
    pattern = "^(" + "|".join(re.escape(name) for name in names) + ")$"
    output = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                            check=True, capture_output=True, text=True).stdout
    results = {}
    for entry in json.loads(output)["benchmarks"]:
        results[entry["name"]] = entry
    return results


def callgrind_instructions(command, measured_part_only):
    """Instructions counted by callgrind for the command (None when valgrind is missing)."""
    if shutil.which("valgrind") is None:
        return None
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "callgrind.out")
        arguments = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out]
        if measured_part_only:
            arguments.append("--instr-atstart=no")
        run = subprocess.run(arguments + command, capture_output=True, text=True)
        if run.returncode != 0:
            return None
        with open(out) as counts:
            for line in counts:
                if line.startswith("totals:"):
                    return int(line.split()[1]), run.stdout
    return None


def instructions_per_iteration(program, name):
    """Instructions of one iteration of the benchmark's measured part."""
    pattern = "^" + re.escape(name) + "$"
    counted = callgrind_instructions([program, "--benchmark_filter=" + pattern, "--benchmark_min_time=0.000001",
                                      "--benchmark_format=json"], True)
    if counted is None:
        return None
    total, output = counted
    iterations = sum(entry["iterations"] for entry in json.loads(output)["benchmarks"])
    return total / max(iterations, 1)


def spread(values):
    """Largest relative distance of the per-variable figures from the smallest size's."""
    values = [v for v in values if v is not None]
    if len(values) < 2:
        return None
    base = values[0]
    return max(abs(v - base) / base for v in values[1:])


def main(arguments):
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build")
    parser.add_argument("--sizes", default="1000,5000,20000,80000")
    parser.add_argument("--no-instructions", action="store_true")
    parser.add_argument("--render-instructions", action="store_true")
    options = parser.parse_args(arguments)
    program = os.path.join(options.build, "bench", "lumivex_bench")
    host = os.path.join(options.build, "host", "lumivex")
    if not os.access(program, os.X_OK):
        sys.exit("no benchmark program at %s (make build first)" % program)
    sizes = [int(size) for size in options.sizes.split(",")]

    names = [SHOW, RAW_TRANSFORM, RAW_TRANSFORM_HTML]
    for size in sizes:
        names += [intake(size, False), intake(size, True), raw_parse(size), prepare(size), render(size, False),
                  render(size, True)]
    times = run_benchmarks(program, names)

    def cpu_ms(name):
        entry = times.get(name)
        if entry is None or entry.get("error_occurred"):
            return None
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        return (entry["real_time"] if name.endswith("manual_time") else entry["cpu_time"]) * scale

    counts = {}
    if not options.no_instructions:
        measured = [SHOW, RAW_TRANSFORM, RAW_TRANSFORM_HTML]
        for size in sizes:
            measured += [intake(size, False), intake(size, True), raw_parse(size), prepare(size)]
        for name in measured:
            counts[name] = instructions_per_iteration(program, name)
        if options.render_instructions:
            folder = os.path.join(options.build, "bench")
            for size in sizes:
                for online in (False, True):
                    out = tempfile.mkdtemp()
                    counted = callgrind_instructions(
                        [host, "render", os.path.join(folder, "generated-device-%d" % size), "--function",
                         "2" if online else "1", "--out", out], False)
                    shutil.rmtree(out, ignore_errors=True)
                    counts[render(size, online)] = counted[0] if counted else None

    def fmt(value, pattern="%.2f"):
        return "-" if value is None else pattern % value

    def ratio(a, b):
        return None if a is None or b is None or b == 0 else a / b

    print("## Page show of 500 variables (one run)\n")
    print("| measure | time ms | ratio | instructions (M) | ratio |")
    print("|---|---|---|---|---|")
    show_ms, show_i = cpu_ms(SHOW), counts.get(SHOW)
    for label, name in (("page show", SHOW), ("raw transform", RAW_TRANSFORM),
                        ("raw transform + raw HTML parse", RAW_TRANSFORM_HTML)):
        ms, count = cpu_ms(name), counts.get(name)
        print("| %s | %s | %s | %s | %s |" % (label, fmt(ms), fmt(ratio(show_ms, ms)),
                                              fmt(count and count / 1e6, "%.1f"), fmt(ratio(show_i, count))))

    print("\n## Intake and tree against a raw parse of the same text\n")
    print("| variables | raw parse ms | first ms | first / raw | replacing ms | replacing / raw |"
          " first instr/var | replacing instr/var | raw instr/var |")
    print("|---|---|---|---|---|---|---|---|---|")
    for size in sizes:
        raw, first, again = cpu_ms(raw_parse(size)), cpu_ms(intake(size, False)), cpu_ms(intake(size, True))
        ci = [counts.get(intake(size, False)), counts.get(intake(size, True)), counts.get(raw_parse(size))]
        print("| %d | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            size, fmt(raw), fmt(first), fmt(ratio(first, raw)), fmt(again), fmt(ratio(again, raw)),
            *[fmt(c and c / size, "%.0f") for c in ci]))

    print("\n## Per variable from the smallest to the largest size\n")
    print("| operation | " + " | ".join("%d" % size for size in sizes) + " | spread (time) | spread (instructions) |")
    print("|---|" + "---|" * (len(sizes) + 2))
    rows = [("intake (first), us", lambda s: intake(s, False)), ("re-intake (replacing), us", lambda s: intake(s, True)),
            ("page preparation, us", prepare), ("render offline, us", lambda s: render(s, False)),
            ("render online, us", lambda s: render(s, True))]
    for label, name_of in rows:
        per_time = [None if cpu_ms(name_of(s)) is None else cpu_ms(name_of(s)) * 1000 / s for s in sizes]
        if name_of(sizes[0]).startswith("BM_PrepareEveryPage"):
            # Preparation counts the variables of its pages, not of the document.
            per_time = []
            for s in sizes:
                entry = times.get(name_of(s))
                per_time.append(None if entry is None else cpu_ms(name_of(s)) * 1000 / entry["variables"])
        per_count = []
        for s in sizes:
            count = counts.get(name_of(s))
            variables = times.get(name_of(s), {}).get("variables", s) if label.startswith("page") else s
            per_count.append(None if count is None else count / variables)
        cells = []
        for t, c in zip(per_time, per_count):
            cells.append(fmt(t) + ("" if c is None else " (%.0f instr)" % c))
        print("| %s | %s | %s | %s |" % (label, " | ".join(cells), fmt(spread(per_time) and spread(per_time) * 100,
                                                                         "%.0f %%"),
                                         fmt(spread(per_count) and spread(per_count) * 100, "%.0f %%")))

    print("\n## `lumivex render` of generated devices\n")
    print("| variables | mode | CPU s | per variable us | peak MB | peak bytes per variable |")
    print("|---|---|---|---|---|---|")
    for size in sizes:
        for online in (False, True):
            name = render(size, online)
            entry = times.get(name, {})
            ms = cpu_ms(name)
            print("| %d | %s | %s | %s | %s | %s |" % (
                size, "online" if online else "offline", fmt(ms and ms / 1000), fmt(ms and ms * 1000 / size),
                fmt(entry.get("peak_MB"), "%.0f"), fmt(entry.get("peak_bytes_per_variable"), "%.0f")))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
