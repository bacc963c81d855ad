#!/usr/bin/env python3
"""Prints the table of bench/scale.sh from its figures file ("=name value" lines):
measure | window | CLI / find | goal, with "missed" where a goal is not met."""
import statistics
import sys


def main():
    entries = int(sys.argv[1])
    f = {}
    for line in open(sys.argv[2]):
        if line.startswith("="):
            name, _, value = line[1:].partition(" ")
            try:
                f[name] = float(value)
            except ValueError:
                pass

    def get(name, default=float("nan")):
        return f.get(name, default)

    rows = get("search1_rows", entries)
    kb_per_row = lambda kb: kb * 1024 / rows
    out = []

    def row(measure, window, cli, goal="", met=None):
        mark = "" if met is None else (" (met)" if met else " (**missed**)")
        out.append(f"| {measure} | {window} | {cli} | {goal}{mark} |")

    # Memory.
    rss = get("search1_rss_per_row")
    row("memory per listed row, RSS (PSS) after a size-0 search minus before",
        f"{rss:.0f} B ({get('search1_pss_per_row'):.0f} B)",
        f"max RSS {kb_per_row(get('cli_plain_max_rss_kb')):.0f} B/row (`-s 0`), "
        f"{kb_per_row(get('cli_sort_max_rss_kb')):.0f} B/row (`--sort size`)",
        "<= 150 B", rss <= 150)
    row("the store's bytesHeld() per row", f"{get('search1_store_per_row'):.1f} B", "", "")
    row("memory after the first sort, per row (RSS)", f"{get('sorted_rss_per_row'):.0f} B",
        "", "")
    searches = [get(f"search{i}_rss_per_row") for i in range(1, 9) if f"search{i}_rss_per_row" in f]
    back = all(abs(s - searches[0]) <= 0.05 * searches[0] + 2 for s in searches)
    row("memory after each of 8 searches, per row (RSS)",
        " / ".join(f"{s:.0f}" for s in searches) + " B", "",
        "each as the first (within 5 %)", back)

    # Search time.
    times = [get(f"search{i}_seconds") for i in range(1, 9) if f"search{i}_seconds" in f]
    cpus = [get(f"search{i}_thread_seconds") for i in range(1, 9) if f"search{i}_thread_seconds" in f]
    gaps = [get(f"search{i}_gap_ms") for i in range(1, 9) if f"search{i}_gap_ms" in f]
    cli = statistics.median([get("cli_before_seconds"), get("cli_after_seconds")])
    wmed = statistics.median(times) if times else float("nan")
    ratio = wmed / cli
    row(f"search at size 0, {rows:,.0f} rows, warm (median)",
        f"{wmed:.2f} s ({min(times):.2f} to {max(times):.2f}); {ratio:.2f}x the CLI",
        f"{cli:.2f} s (`-q -s 0`, before {get('cli_before_seconds'):.2f}, after "
        f"{get('cli_after_seconds'):.2f})", "<= 1.05x", ratio <= 1.05)
    row("window thread CPU during the search (median)",
        f"{statistics.median(cpus):.2f} s" if cpus else "", "", "")
    if gaps:
        row("longest event-loop gap during a search", f"{max(gaps):.0f} ms", "", "")

    # Sorts.
    keys = ["size", "created", "accessed", "modified", "type"]
    worst_t, worst_g = 0.0, 0.0
    for k in keys:
        parts = []
        for d in ("ascending", "descending"):
            t = get(f"sort_{k}_{d}_seconds")
            g = get(f"sort_{k}_{d}_gap_ms")
            worst_t, worst_g = max(worst_t, t), max(worst_g, g)
            parts.append(f"{d[:3] if d == 'ascending' else d[:4]} {t:.2f} s, gap {g:.0f} ms")
        cli_cell = (f"{get('cli_sort_seconds'):.2f} s whole run (`-s 0 --sort size`) vs "
                    f"{get('cli_plain_seconds'):.2f} s plain") if k == "size" else ""
        row(f"sort by {k}, click to sorted list", "; ".join(parts), cli_cell,
            "< 0.5 s, gap < 50 ms")
    row("sorts: slowest, widest gap", f"{worst_t:.2f} s, {worst_g:.0f} ms", "",
        "< 0.5 s, gap < 50 ms", worst_t < 0.5 and worst_g < 50)

    # Export.
    row("export per million rows (WriteExport from the window's list)",
        ", ".join(f"{x} {get(f'export_{x}_seconds_per_million'):.2f} s"
                  for x in ("txt", "htm", "csv")),
        f"`-s 0 -e FILE.csv` {get('cli_csv_seconds'):.2f} s, max RSS "
        f"{get('cli_csv_max_rss_kb') / 1024:.0f} MB; `--sort size` {get('cli_sort_seconds'):.2f} s, "
        f"{get('cli_sort_max_rss_kb') / 1024:.0f} MB; plain `-s 0` {get('cli_plain_seconds'):.2f} s, "
        f"{get('cli_plain_max_rss_kb') / 1024:.0f} MB", "")

    # One folder.
    one = get("one_brontelix_seconds") / get("one_find_seconds")
    row(f"one folder of {entries:,} files, warm (hyperfine mean)", "",
        f"CLI {get('one_brontelix_seconds'):.2f} s, `find DIR -size -1` "
        f"{get('one_find_seconds'):.2f} s: {one:.2f}x find", "<= 0.5x find", one <= 0.5)

    # System calls.
    n = get("nested_entries")
    row(f"system calls per entry, tree-{entries} ({n:,.0f} entries, `strace -f -c`)", "",
        f"CLI {get('cli_calls') / n:.2f}, find {get('find_calls') / n:.2f}", "")

    # Analysis and system icons.
    a1, a2 = get("analysis_search1_seconds"), get("analysis_search2_seconds")
    ca = get("cli_analysis_seconds")
    row("analysis and system icons on, size 0",
        f"{a2:.2f} s ({a2 / ca:.2f}x); first search, icons loading: {a1:.2f} s ({a1 / ca:.2f}x)",
        f"{ca:.2f} s (`-a -q -s 0`)", "<= 1.1x", a2 / ca <= 1.1)

    print("| measure | window | CLI / find | goal |")
    print("|---|---|---|---|")
    print("\n".join(out))


if __name__ == "__main__":
    main()
