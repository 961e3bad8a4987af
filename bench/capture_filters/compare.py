"""The capture filters against OpenCV, side by side (see bench/capture_filters_bench.sh).

Our GaussianBlur and ApplyMosaic run in capture_filters_bench.exe under Wine; OpenCV's
GaussianBlur (at the recursive filter's effective sigma, 2 / alpha = 1.18 x the level) and a
block-average mosaic (INTER_AREA down, INTER_NEAREST up) run natively through python3-opencv.
Everything on one core, the same 3840 x 2160 four-channel picture size, median of BENCH_RUNS.
"""
import json
import math
import os
import statistics
import sys
import time
from pathlib import Path

import winetest

RUNS = int(os.environ.get("BENCH_RUNS", "9"))
WIDTH, HEIGHT = 3840, 2160
LEVELS = (1, 2, 3, 5, 10)
EFFECTIVE_SIGMA = 2 / math.exp(0.527076)  # per level: the recursive filter's 2 / alpha


def ours(bench_exe):
    out = winetest.wine([bench_exe, RUNS], timeout=1800, check=True)
    rows = [json.loads(line) for line in out.stdout.splitlines() if line.startswith("{")]
    errors = [r for r in rows if "error" in r]
    if errors:
        sys.exit(f"capture_filters_bench: {errors}")
    return {(r["filter"], r["level"]): r for r in rows}


def median_ms(action):
    times = []
    for _ in range(RUNS):
        start = time.perf_counter()
        action()
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times)


def opencv():
    import cv2
    import numpy as np

    cv2.setNumThreads(1)
    picture = np.random.default_rng(1).integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)
    results = {}
    for level in LEVELS:
        sigma = EFFECTIVE_SIGMA * level
        results[("gauss", level)] = median_ms(
            lambda: cv2.GaussianBlur(picture, (0, 0), sigma, sigmaY=sigma, borderType=cv2.BORDER_REPLICATE))
        block = 3 * level
        small = (math.ceil(WIDTH / block), math.ceil(HEIGHT / block))
        results[("mosaic", level)] = median_ms(lambda: cv2.resize(
            cv2.resize(picture, small, interpolation=cv2.INTER_AREA), (WIDTH, HEIGHT),
            interpolation=cv2.INTER_NEAREST))
    return results, cv2.__version__


def main():
    core = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})  # Wine and its threads inherit it
    ours_by_key = ours(os.environ["BENCH_FILTERS_EXE"])
    theirs, version = opencv()

    print(f"\nCapture filters, {WIDTH} x {HEIGHT} x 4 bytes, one core (cpu {core}), median of {RUNS} runs")
    print(f"ours: capture_filters_bench.exe ({os.environ.get('VELMO_ARCH', '?')}, under Wine); "
          f"OpenCV {version} native\n")
    print(f"{'level':>5} {'sigma':>6} | {'GaussianBlur':>12} {'(compute)':>10} {'OpenCV Gauss':>12} | "
          f"{'ApplyMosaic':>11} {'OpenCV block':>12}   (ms)")
    for level in LEVELS:
        gauss, mosaic = ours_by_key[("gauss", level)], ours_by_key[("mosaic", level)]
        compute = ours_by_key[("gauss_compute", level)]
        print(f"{level:>5} {EFFECTIVE_SIGMA * level:>6.2f} | {gauss['median_ms']:>12.1f} {compute['median_ms']:>10.1f} "
              f"{theirs[('gauss', level)]:>12.1f} | {mosaic['median_ms']:>11.1f} {theirs[('mosaic', level)]:>12.1f}")
    print("(compute): the same passes on work memory touched beforehand; the difference is the first "
          "touch of the work memory each call allocates")

    picture_mb = ours_by_key[("gauss", 1)]["picture_bytes"] / 2**20
    for filt in ("gauss", "mosaic"):
        work_mb = max(ours_by_key[(filt, level)]["work_peak_bytes"] for level in LEVELS) / 2**20
        print(f"peak memory of one {filt} rebuild: picture {picture_mb:.1f} MB + work {work_mb:.1f} MB "
              f"= {picture_mb + work_mb:.1f} MB")
    print("goals: GaussianBlur within 60 ms at every level and faster than OpenCV from level 2 up; "
          "ApplyMosaic within 10 ms")
    Path(winetest.ARTIFACTS, "results.json").write_text(json.dumps(
        {"ours": {f"{k[0]}-{k[1]}": v for k, v in ours_by_key.items()},
         "opencv": {f"{k[0]}-{k[1]}": v for k, v in theirs.items()}}, indent=2))


if __name__ == "__main__":
    main()
