#!/usr/bin/env python3
"""Summary of the parse benchmark: rizuda's figures and their ratios to each peer's.

Usage: parse_summary.py TIMINGS.json MEMORY.txt
"""
import json
import sys

PEERS = ["pugixml", "tinyxml2", "libxml2", "expat"]


def medians(path):
    """{(input, parser): (bytes_per_second, items_per_second)} from the median aggregates."""
    with open(path) as f:
        data = json.load(f)
    out = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = b["run_name"].split("/")
        out[(name[0], name[1])] = (b["bytes_per_second"], b["items_per_second"])
    return out


def memory(path):
    """{parser: peak bytes beyond the input, per input byte}."""
    out = {}
    with open(path) as f:
        for line in f:
            fields = line.split()
            if len(fields) < 2 or fields[0] != "memory":
                continue
            values = dict(field.split("=") for field in fields[2:])
            out[fields[1]] = float(values["per_input_byte"])
    return out


def main():
    timings = medians(sys.argv[1])
    peaks = memory(sys.argv[2])
    parsers = ["rizuda"] + PEERS
    print("%-10s %14s %16s %18s" % ("parser", "(b) MB/s", "(a) docs/s", "(b) peak/input"))
    for p in parsers:
        large = timings.get(("large", p), (0, 0))[0] / 1e6
        config = timings.get(("config", p), (0, 0))[1]
        print("%-10s %14.1f %16.0f %17.2fx" % (p, large, config, peaks.get(p, float("nan"))))
    ours_large = timings[("large", "rizuda")][0]
    ours_config = timings[("config", "rizuda")][1]
    print()
    print("rizuda relative to each peer (same run):")
    print("%-10s %14s %16s %18s" % ("peer", "(b) speed", "(a) docs/s", "(b) memory"))
    for p in PEERS:
        print("%-10s %13.2fx %15.2fx %17.2fx" % (
            p, ours_large / timings[("large", p)][0], ours_config / timings[("config", p)][1],
            peaks["rizuda"] / peaks[p] if peaks.get(p) else float("nan")))
    print()
    print("targets: (b) >= tinyxml2, libxml2, expat and >= 0.5x pugixml; "
          "(a) >= 2x tinyxml2; (b) memory <= 6x input")


if __name__ == "__main__":
    main()
