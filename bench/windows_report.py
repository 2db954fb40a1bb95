#!/usr/bin/env python3
# Prints the table of the Windows benchmark from the lines that bench/windows.sh collects.

import statistics
import sys

# The result lines and their spread are read as for the Linux table.
from report import parse, spread


def main():
    rows = parse(sys.argv[1])
    by = {kind: {r["series"]: r for r in rows
                 if r["kind"] == kind and r.get("series") not in ("warmup", None)}
          for kind in ("product", "floor", "floor-manifest")}
    product, floor, manifest = by["product"], by["floor"], by["floor-manifest"]
    paired = sorted(set(product) & set(floor))
    table = [("", "huevane.exe", "floor", "ratio, pair by pair", "goal", "met",
              "floor+manifest", "ratio to it")]

    def row(key, what, unit, goal=None, scale=1.0):
        p = [product[s][key] / scale for s in paired]
        f = [floor[s][key] / scale for s in paired]
        ratios = [a / b for a, b in zip(p, f) if b > 0]
        met = "-"
        if goal and ratios:
            met = "yes" if statistics.median(ratios) <= goal else "NO"
        with_manifest = [s for s in paired if s in manifest]
        m = [manifest[s][key] / scale for s in with_manifest]
        m_ratios = [product[s][key] / manifest[s][key] for s in with_manifest
                    if manifest[s][key] > 0]
        table.append((what, spread(p, unit), spread(f, unit), spread(ratios, "x"),
                      f"<= {goal:.2f}x" if goal else "", met, spread(m, unit),
                      spread(m_ratios, "x")))

    if paired:
        row("map_ms", "window mapped (ms from launch)", " ms", 1.05)
        row("frame_ms", "first painted frame (ms from launch)", " ms", 1.05)
        row("rss_kb", "working set after start (resident)", " MB", scale=1024)
        row("private_dirty_kb", "of it private, written", " MB", scale=1024)
        row("threads", "threads", "")
        row("shutdown_ms", "close request to exit", " ms")
    widths = [max(len(line[i]) for line in table) for i in range(len(table[0]))]
    for line in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())
    print(f"\n{len(paired)} pairs, median [min..max]; each ratio is taken within one pair.")
    statuses = {r.get("exit") for r in rows
                if r["kind"] in ("product", "floor", "floor-manifest")}
    if statuses - {0.0}:
        print(f"note: exit statuses seen: {sorted(statuses)}")

    sizes = {r["file"]: r["bytes"] for r in rows if r["kind"] == "size"}
    floor_size = sizes.pop("win32floor.exe", None)
    sizes.pop("win32floor-manifest.exe", None)
    print("\nWhat a Windows user downloads and runs:")
    for name, size in sizes.items():
        print(f"  {name:<34} {size / 1024:8.1f} KB")
    if floor_size:
        print(f"  {'(the floor, win32floor.exe)':<34} {floor_size / 1024:8.1f} KB")


if __name__ == "__main__":
    main()
