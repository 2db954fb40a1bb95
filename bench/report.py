#!/usr/bin/env python3
# Prints the benchmark table from the result lines that bench/run.sh collects.

import statistics
import sys


def parse(path):
    rows = []
    with open(path, encoding="utf-8") as results:
        for line in results:
            words = line.split()
            if not words:
                continue
            row = {"kind": words[0]}
            for word in words[1:]:
                key, _, value = word.partition("=")
                try:
                    row[key] = float(value)
                except ValueError:
                    row[key] = value
            rows.append(row)
    return rows


def measured(rows, kind):
    return {r["series"]: r for r in rows
            if r["kind"] == kind and r.get("series") not in ("warmup", None)}


def spread(values, unit="", digits=None):
    if not values:
        return "-"
    if digits is None:
        digits = 2 if max(abs(v) for v in values) < 100 else 0
    fmt = f"{{:.{digits}f}}"
    return (f"{fmt.format(statistics.median(values))}{unit} "
            f"[{fmt.format(min(values))}..{fmt.format(max(values))}]")


def main():
    rows = parse(sys.argv[1])
    product, floor = measured(rows, "product"), measured(rows, "floor")
    paired = sorted(set(product) & set(floor))
    # A shutdown-only run has no idle figures, and its start-up figures are not the point; a
    # start-only run has neither idle figures nor managers.
    start_only = not measured(rows, "product-manager")
    start_rows = start_only or all("idle_cpu_us" in product[s] for s in paired)
    full = start_rows and not start_only
    table = []

    def line(what, product_text, floor_text, ratio_text, goal, met):
        table.append((what, product_text, floor_text, ratio_text, goal,
                      "-" if met is None else ("yes" if met else "NO")))

    def timing(key, what, goal_ratio):
        p = [product[s][key] for s in paired]
        f = [floor[s][key] for s in paired]
        ratios = [a / b for a, b in zip(p, f) if b > 0]
        met = statistics.median(ratios) <= goal_ratio if ratios else None
        line(what, spread(p, " ms"), spread(f, " ms"), spread(ratios, "x"),
             f"<= {goal_ratio:.2f}x" if goal_ratio else "", met if goal_ratio else None)

    if paired and start_rows:
        timing("create_ms", "window created", 0)
        timing("map_ms", "window mapped", 1.00)
        timing("frame_ms", "first painted frame", 0.92)
        # A desktop without a session bus: the floor's libdbus then launches one through the
        # X server, which Huevane does not.
        product_nb, floor_nb = measured(rows, "product-nobus"), measured(rows, "floor-nobus")
        both = sorted(set(product_nb) & set(floor_nb))
        for key, what in (("map_ms", "mapped, no session bus"),
                          ("frame_ms", "first frame, no session bus")):
            p = [product_nb[s][key] for s in both]
            f = [floor_nb[s][key] for s in both]
            if p:
                ratios = [a / b for a, b in zip(p, f)]
                line(what, spread(p, " ms"), spread(f, " ms"), spread(ratios, "x"), "", None)
        fitted = measured(rows, "floor-fit")
        both = sorted(set(product) & set(fitted))
        for key, what in (("map_ms", "mapped, floor's labels fitted too"),
                          ("frame_ms", "frame, floor's labels fitted too")):
            p = [product[s][key] for s in both]
            f = [fitted[s][key] for s in both]
            if p:
                ratios = [a / b for a, b in zip(p, f)]
                line(what, spread(p, " ms"), spread(f, " ms"), spread(ratios, "x"), "", None)

    if paired and full:
        def memory(key, what, unit_div, unit, allowance, goal):
            p = [product[s][key] / unit_div for s in paired]
            f = [floor[s][key] / unit_div for s in paired]
            extra = [a - b for a, b in zip(p, f)]
            met = statistics.median(extra) <= allowance if allowance is not None else None
            line(what, spread(p, unit), spread(f, unit),
                 f"{statistics.median(extra):+.2f}{unit} "
                 f"({statistics.median(p) / statistics.median(f):.2f}x)", goal, met)

        memory("rss_kb", "RSS, settled", 1024, " MiB", 1.0, "<= floor + 1 MiB")
        memory("private_dirty_kb", "private dirty", 1024, " MiB", 0.5, "<= floor + 0.5 MiB")
        p = [product[s]["shared_objects"] for s in paired]
        f = [floor[s]["shared_objects"] for s in paired]
        more = statistics.median(p) - statistics.median(f)
        line("shared objects", spread(p), spread(f), f"{more:+.0f}", "<= floor", more <= 0)
        p = [product[s]["threads"] for s in paired]
        f = [floor[s]["threads"] for s in paired]
        line("threads", spread(p), spread(f), "", "", None)
        p = [product[s]["idle_cpu_us"] for s in paired]
        f = [floor[s]["idle_cpu_us"] for s in paired]
        line("idle 5 s: CPU time", spread(p, " us"), spread(f, " us"), "", "0", max(p) == 0)
        p = [product[s]["idle_switches"] for s in paired]
        f = [floor[s]["idle_switches"] for s in paired]
        line("idle 5 s: context switches", spread(p), spread(f), "", "0", max(p) == 0)

    manager_p, manager_f = measured(rows, "product-manager"), measured(rows, "floor-manager")
    for what, prod, flo in (("shutdown, clipboard owned, no manager", product, floor),
                            ("shutdown, clipboard owned, manager", manager_p, manager_f)):
        p = [r["shutdown_ms"] for r in prod.values()]
        f = [r["shutdown_ms"] for r in flo.values()]
        if p:
            line(what, spread(p, " ms"), spread(f, " ms") + " (no copy)", "", "<= 50 ms",
                 max(p) <= 50)

    # The program alone against managers of each kind, and with a server that answers nobody.
    kinds = (("manager-after", "manager takes over when the asker goes", 50),
             ("manager-swap", "manager saves, then serves another text", 50),
             ("manager-blank", "manager says saved, then serves an empty text", 50),
             ("manager-drop", "manager saves, then lets the code go", 50),
             ("manager-later:149", "manager saves, changes its text 149 ms later", 50),
             ("manager-clipman", "manager known never to answer", 50),
             ("manager-liar", "manager says saved, fetched nothing", 50),
             ("manager-refuse", "manager refuses", 50),
             ("manager-mute", "unknown manager never answers", None),
             ("real-xfce4-clipman", "xfce4-clipman", 50),
             ("real-xfsettingsd", "xfsettingsd", 50),
             ("real-parcellite", "parcellite", 50),
             ("real-copyq", "copyq", 50),
             ("kwin-x11", "KWin, X client, no manager", 50),
             ("wedge-grab", "server grabbed by another client", None),
             ("wedge-stop", "server stopped", None))
    for kind, what, goal in kinds:
        runs = measured(rows, "product-" + kind).values()
        p = [r["shutdown_ms"] for r in runs if "shutdown_ms" in r]
        # The probe gives up on a program that has not ended 20 s after the close request.
        hung = len(runs) - len(p)
        if runs:
            text = spread(p, " ms") if p else ""
            if hung:
                text += f" ({hung} not ended after 20 s)"
            line("shutdown, " + what, text.strip(), "-", "",
                 f"<= {goal} ms" if goal else "bounded",
                 (not hung and max(p) <= goal) if goal else (False if hung else None))

    calls = {(r["kind"], r["who"]): r for r in rows if r["kind"].startswith("callgrind-")}
    steps_p = calls.get(("callgrind-steps", "product"))
    steps_f = calls.get(("callgrind-steps", "floor"))
    if steps_p and steps_f:
        p, f = steps_p["instructions"] / 255, steps_f["instructions"] / 255
        line("slider step (instructions)", f"{p:,.0f}", f"{f:,.0f}", f"{p / f:.2f}x",
             "<= 1.10x", p <= f * 1.10)
    swatch_p = calls.get(("callgrind-swatch", "product"))
    swatch_f = calls.get(("callgrind-swatch", "floor"))
    if swatch_p and swatch_f:
        p, f = swatch_p["instructions"], swatch_f["instructions"]
        line("swatch selection (instructions)", f"{p:,.0f}", f"{f:,.0f}", f"{p / f:.2f}x", "",
             None)
        line("swatch selection: preview paints", f"{swatch_p['preview_paints']:.0f}",
             f"{swatch_f['preview_paints']:.0f}", "", "1", swatch_p["preview_paints"] == 1)
    for case, what in (("shown", "GUI-thread instructions until shown"),
                       ("start", "GUI-thread instructions until painted")):
        key = f"callgrind-{case}"
        p, f, fit = (calls.get((key, who)) for who in ("product", "floor", "floor-fit"))
        if p and f and fit:
            p, f, fit = p["instructions"], f["instructions"], fit["instructions"]
            goal = case == "start"
            line(what, f"{p / 1e6:.1f} M", f"{f / 1e6:.1f} M (labels fitted: {fit / 1e6:.1f} M)",
                 f"{p / f:.2f}x ({p / fit:.2f}x)", "<= 0.75x" if goal else "",
                 p <= 0.75 * f if goal else None)
    ramps = [r for r in rows if r["kind"] == "ramp"]
    if ramps:
        r = ramps[0]
        seconds = r["ramp_s"]
        line("ramp: 255 ticks, white to black", f"{seconds:.3f} s ({r['code']})", "",
             f"{seconds / 12.75:.4f} of 12.75 s", "12.75 s +- 2 %",
             abs(seconds - 12.75) <= 0.255 and r["ticks"] == 255 and r["code"] == "#000000")

    headers = ("measure", "huevane median [min..max]", "floor median [min..max]",
               "huevane/floor (paired)", "goal", "met")
    widths = [max(len(str(row[i])) for row in table + [headers]) for i in range(len(headers))]
    print(" | ".join(h.ljust(w) for h, w in zip(headers, widths)))
    print("-|-".join("-" * w for w in widths))
    for row in table:
        print(" | ".join(str(c).ljust(w) for c, w in zip(row, widths)))
    print(f"\n{len(paired)} paired runs after a warm-up; fresh Xvfb + openbox per launch, and a"
          " fresh private session bus unless the row says none.")


if __name__ == "__main__":
    main()
