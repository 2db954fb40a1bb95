#!/usr/bin/env python3
# Prints the table of the Windows benchmark from the lines that bench/windows.sh collects.

import statistics
import sys

# The result lines and their spread are read as for the Linux table.
from report import parse, spread


# The goals are against the fair floor (issue 31): the same window as a plain program writes it.
ROWS = [("map_ms", "window mapped (ms from launch)", " ms", 1.03, 1.0),
        ("frame_ms", "first painted frame (ms from launch)", " ms", 1.03, 1.0),
        ("frame_cpu_ms", "CPU time run by the first frame", " ms", None, 1.0),
        ("rss_kb", "working set after start (resident)", " MB", 1.03, 1024.0),
        ("private_dirty_kb", "of it private, written", " MB", None, 1024.0),
        ("threads", "threads", "", None, 1.0),
        ("shutdown_ms", "close request to exit", " ms", None, 1.0)]


def print_table(table):
    widths = [max(len(line[i]) for line in table) for i in range(len(table[0]))]
    for line in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())


def main():
    rows = parse(sys.argv[1])
    kinds = ("product", "floor", "floor-manifest", "floor-parts", "floor-drops")
    by = {kind: {r["series"]: r for r in rows
                 if r["kind"] == kind and r.get("series") not in ("warmup", None)}
          for kind in kinds}
    product, fair = by["product"], by["floor-parts"]
    paired = sorted(set(product) & set(fair))

    def values(kind, key, scale, series):
        return [by[kind][s][key] / scale for s in series if s in by[kind]]

    def ratios(kind, key, series):
        return [product[s][key] / by[kind][s][key] for s in series
                if s in by[kind] and by[kind][s][key] > 0]

    table = [("", "huevane.exe", "fair floor", "ratio, pair by pair", "goal", "met")]
    for key, what, unit, goal, scale in ROWS if paired else []:
        r = ratios("floor-parts", key, paired)
        met = "-"
        if goal and r:
            met = "yes" if statistics.median(r) <= goal else "NO"
        table.append((what, spread(values("product", key, scale, paired), unit),
                      spread(values("floor-parts", key, scale, paired), unit), spread(r, "x"),
                      f"<= {goal:.2f}x" if goal else "", met))
    print("Against the fair floor (the same window as a plain Win32 program: the themed scroll "
          "bars\nand push buttons, the code panel's window, the icon, the manifest, the same two "
          "faces):")
    print_table(table)
    print(f"\n{len(paired)} pairs, median [min..max]; each ratio is taken within one pair.")

    # For information: what Wine costs for a bare window, what the manifest adds to it, and what
    # taking drops adds to the fair floor (OLE, set up after the first frame as huevane.exe does).
    table = [("", "bare floor", "floor+manifest", "fair floor+drops", "huevane.exe to it")]
    for key, what, unit, _, scale in ROWS if paired else []:
        table.append((what, spread(values("floor", key, scale, paired), unit),
                      spread(values("floor-manifest", key, scale, paired), unit),
                      spread(values("floor-drops", key, scale, paired), unit),
                      spread(ratios("floor-drops", key, paired), "x")))
    print("\nFor information (the bare window: Huevane's frame and nothing in it; the fair floor "
          "taking\ndrops after its first frame):")
    print_table(table)
    counts = {}
    for r in rows:
        if r["kind"] == "requests":
            counts.setdefault(r["who"], []).append(int(r["count"]))
    if counts:
        names = {"product": "huevane.exe", "floor-parts": "fair floor",
                 "floor-drops": "fair floor+drops"}
        print("\nRequests of the main thread to the Wine server over one launch (start, first "
              "frame,\n1.5 s, close), each launch counted:")
        for who, values in counts.items():
            line = f"  {names.get(who, who):<18} " + " ".join(f"{v:6d}" for v in values)
            if "product" in counts and who != "product":
                line += f"   huevane.exe {min(counts['product']) / min(values):.3f}x"
            print(line)
    statuses = {r.get("exit") for r in rows if r["kind"] in kinds}
    if statuses - {0.0}:
        print(f"note: exit statuses seen: {sorted(statuses)}")

    sizes = {r["file"]: r["bytes"] for r in rows if r["kind"] == "size"}
    floor_size = sizes.pop("win32floor.exe", None)
    sizes.pop("win32floor-manifest.exe", None)
    sizes.pop("win32floor-parts.exe", None)
    sizes.pop("win32floor-drops.exe", None)
    print("\nWhat a Windows user downloads and runs:")
    for name, size in sizes.items():
        print(f"  {name:<34} {size / 1024:8.1f} KB")
    if floor_size:
        print(f"  {'(the floor, win32floor.exe)':<34} {floor_size / 1024:8.1f} KB")


if __name__ == "__main__":
    main()
