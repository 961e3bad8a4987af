"""Extraction time of deeply nested folders (see bench/nested_folders_bench.sh).

Each archive holds a chain of folder items d, d/d, d/d/d, ... (7-Zip's own archive of
such a tree) and one small file in the deepest folder. Measured as the median of
BENCH_RUNS runs, the programs taking turns in every round, standard output to a file:
  extract_tool unzip   the installer's extraction path (UnZip over the archive in memory)
  7zr.exe x            7-Zip's own console extractor, built from the same engine
"""
import os
import shutil
import statistics
import subprocess
import time

import archives as A
import winetest

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
DEPTHS = (30, 60, 120)


def make_chain(folder, depth):
    """`depth` nested folders named "d" with a file at the bottom: short names, so that
    the deepest path stays within MAX_PATH below the short destinations used here."""
    deepest = folder.joinpath(*(["d"] * depth))
    deepest.mkdir(parents=True)
    (deepest / "f.txt").write_bytes(b"bottom\n")


def timed(args, out):
    shutil.rmtree(winetest.host_path(out), ignore_errors=True)
    start = time.monotonic()
    proc = winetest.wine(args, timeout=600)
    seconds = time.monotonic() - start
    if proc.returncode != 0 or ("unzip" in args and "@result=0x00000000" not in proc.stdout):
        raise SystemExit(f"{args[0]} failed ({proc.returncode}):\n{proc.stdout[-2000:]}")
    return seconds


def main():
    work = winetest.host_path("C:\\b")
    tool = winetest.copy_into_prefix(os.environ["BENCH_EXTRACT_TOOL"], "C:\\b")
    seven_zr = winetest.copy_into_prefix(os.environ["BENCH_7ZR"], "C:\\b")
    # One Wine server for all runs: a server that ends with each program and starts anew
    # with the next costs seconds, more than what is measured here.
    subprocess.run(["wineserver", "-p"], check=True)
    winetest.wine(["cmd", "/c", "echo", "warm"])  # the prefix is up before the first run
    print(f"runs: {RUNS} of each, median seconds (all runs)")
    for depth in DEPTHS:
        make_chain(work / f"src{depth}", depth)
        A.pack(work / f"n{depth}.7z", work / f"src{depth}", "-t7z")
        archive = f"C:\\b\\n{depth}.7z"
        programs = (("extract_tool unzip", [tool, "unzip", archive, "C:\\o"], "C:\\o"),
                    ("7zr.exe x", [seven_zr, "x", "-y", "-bso0", "-bsp0", "-oC:\\o7", archive], "C:\\o7"))
        results = {name: [] for name, _, _ in programs}
        for _ in range(RUNS):
            for name, args, out in programs:
                results[name].append(timed(args, out))
        deepest = winetest.host_path("C:\\o").joinpath(*(["d"] * depth), "f.txt")
        assert deepest.read_bytes() == b"bottom\n", "the deepest file is missing"
        for name, values in results.items():
            print(f"  {depth:3} nested folders, {name:18}: {statistics.median(values):6.2f} s"
                  f"   ({', '.join(f'{s:.2f}' for s in values)})")


if __name__ == "__main__":
    main()
