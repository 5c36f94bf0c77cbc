#!/usr/bin/env python3
"""Reads the JSON runs scripts/bench --compare left in a folder (old-NAME-R.json, new-NAME-R.json)
and prints, per benchmark, the median real time of the old and the new tree and their ratio."""
import json
import pathlib
import statistics
import sys


COUNTERS = ("seconds_per_year", "world_s", "units_s", "battles_s", "ai_s", "agents_seconds_per_year",
            "framework_seconds_per_year", "processor_seconds_per_year", "slowest_hour_ms", "p99_hour_ms",
            "processor_slowest_hour_ms", "processor_p99_hour_ms")


def collect(folder, side):
    times = {}
    for path in sorted(folder.glob(f"{side}-*.json")):
        program = path.stem[len(side) + 1:].rsplit("-", 1)[0]
        try:
            runs = json.loads(path.read_text())["benchmarks"]
        except (ValueError, KeyError) as error:
            print(f"{path.name}: no benchmark results ({error})", file=sys.stderr)
            continue
        for run in runs:
            if run.get("run_type", "iteration") != "iteration":
                continue
            key = (program, run["name"])
            times.setdefault(key, []).append((run["real_time"], run["time_unit"]))
            # The counters a run reports beside its time (shares, slowest hour) are compared too.
            for counter in COUNTERS:
                if counter in run:
                    times.setdefault((program, f"{run['name']} {counter}"), []).append((run[counter], ""))
    return times


def main():
    folder = pathlib.Path(sys.argv[1])
    label = sys.argv[2] if len(sys.argv) > 2 else "old"
    old, new = collect(folder, "old"), collect(folder, "new")
    print(f"{'benchmark':80} {label:>14} {'this tree':>14} {'ratio':>7}  runs")
    for key in sorted(set(old) | set(new)):
        name = f"{key[0]}/{key[1]}"[:80]
        if key not in old or key not in new:
            print(f"{name:80} {'only in ' + ('this tree' if key in new else label)}")
            continue
        unit = new[key][0][1]
        a = statistics.median(t for t, _ in old[key])
        b = statistics.median(t for t, _ in new[key])
        ratio = f"{b / a:7.3f}" if a > 0 else "      -"
        print(f"{name:80} {a:11.4g} {unit:2} {b:11.4g} {unit:2} {ratio}  {len(old[key])}/{len(new[key])}")


if __name__ == "__main__":
    main()
