"""The capture filters against OpenCV, side by side (see bench/capture_filters_bench.sh).

Our GaussianBlur and ApplyMosaic run in capture_filters_bench.exe under Wine, one call per
command; OpenCV's GaussianBlur and a block-average mosaic (INTER_AREA down, INTER_NEAREST
up) run natively through python3-opencv. OpenCV's blur runs at the same sigma as ours and
at the recursive filter's effective sigma (2 / alpha = 1.18 x the level). Everything on one
core, the same 3840 x 2160 four-channel picture size. Ours and OpenCV's calls alternate,
and every round takes them in the order opposite to the round before, so that neither
side always runs after the other; one round warms up first and is not counted. Figures
are the medians of BENCH_RUNS rounds.
"""
import json
import math
import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

import winetest

RUNS = int(os.environ.get("BENCH_RUNS", "9"))
WIDTH, HEIGHT = 3840, 2160
LEVELS = (1, 2, 3, 5, 10)
EFFECTIVE_SIGMA = 2 / math.exp(0.527076)  # per level: the recursive filter's 2 / alpha


class Ours:
    """capture_filters_bench.exe under Wine, answering one timed call per command."""

    def __init__(self, bench_exe):
        self.process = subprocess.Popen(["wine", bench_exe], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.core = self._answer()["core"]
        self.memory = {}  # per filter: the picture's bytes, the most work memory a call held, what is kept


    def _answer(self):
        line = self.process.stdout.readline()
        if not line:
            sys.exit(f"capture_filters_bench: the program ended (exit code {self.process.wait()})")
        answer = json.loads(line)
        if "error" in answer:
            sys.exit(f"capture_filters_bench: {answer}")
        return answer

    def run(self, filt, level):
        self.process.stdin.write(f"{filt} {level}\n")
        self.process.stdin.flush()
        answer = self._answer()
        before = self.memory.get(filt, {"work_peak_bytes": 0})
        self.memory[filt] = {"picture_bytes": answer["picture_bytes"], "work_kept_bytes": answer["work_kept_bytes"],
                             "work_peak_bytes": max(before["work_peak_bytes"], answer["work_peak_bytes"])}
        return answer["ms"]

    def close(self):
        self.process.stdin.write("quit\n")
        self.process.stdin.close()
        self.process.wait(timeout=60)


class OpenCV:
    def __init__(self):
        import cv2
        import numpy as np

        self.cv2 = cv2
        self.version = cv2.__version__
        cv2.setNumThreads(1)
        self.picture = np.random.default_rng(1).integers(0, 256, (HEIGHT, WIDTH, 4), dtype=np.uint8)

    def gauss(self, sigma):
        return self._ms(lambda: self.cv2.GaussianBlur(self.picture, (0, 0), sigma, sigmaY=sigma,
                                                      borderType=self.cv2.BORDER_REPLICATE))

    def mosaic(self, level):
        block = 3 * level
        small = (math.ceil(WIDTH / block), math.ceil(HEIGHT / block))
        cv2 = self.cv2
        return self._ms(lambda: cv2.resize(cv2.resize(self.picture, small, interpolation=cv2.INTER_AREA),
                                           (WIDTH, HEIGHT), interpolation=cv2.INTER_NEAREST))

    @staticmethod
    def _ms(action):
        start = time.perf_counter()
        action()
        return (time.perf_counter() - start) * 1000


def measurements(ours, theirs, level):
    """The calls of one level, ours and OpenCV's alternating: (key, timed call) pairs."""
    ours_ms = lambda filt: lambda: ours.run(filt, level)
    return [
        (("ours", "gauss", level), ours_ms("gauss")),
        (("opencv", "gauss", level), lambda: theirs.gauss(level)),
        (("ours", "gauss_kept", level), ours_ms("gauss_kept")),
        (("opencv", "gauss_effective", level), lambda: theirs.gauss(EFFECTIVE_SIGMA * level)),
        (("ours", "mosaic", level), ours_ms("mosaic")),
        (("opencv", "mosaic", level), lambda: theirs.mosaic(level)),
    ]


def run_rounds(ours, theirs):
    times = {}
    for round_index in range(-1, RUNS):  # round -1 warms up
        for level in LEVELS:
            calls = measurements(ours, theirs, level)
            for key, call in (calls if round_index % 2 == 0 else reversed(calls)):
                ms = call()
                if round_index >= 0:
                    times.setdefault(key, []).append(ms)
    return times


def main():
    core = max(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {core})  # Wine and its threads inherit it
    theirs = OpenCV()
    ours = Ours(os.environ["BENCH_FILTERS_EXE"])
    times = run_rounds(ours, theirs)
    ours.close()
    median = {key: statistics.median(values) for key, values in times.items()}

    print(f"\nCapture filters, {WIDTH} x {HEIGHT} x 4 bytes, one core (cpu {core}; ours pinned to its core "
          f"{ours.core}), median of {RUNS} rounds after one of warm-up; ours and OpenCV alternate, each round "
          "in the order opposite to the last")
    print(f"ours: capture_filters_bench.exe ({os.environ.get('VELMO_ARCH', '?')} build, under Wine); "
          f"OpenCV {theirs.version} native\n")
    print(f"{'':>5} {'':>5} {'':>6} | {'GaussianBlur, whole call':^25} | {'OpenCV GaussianBlur':^21} | "
          f"{'kept / OpenCV':^15} |")
    print(f"{'level':>5} {'sigma':>5} {'x1.18':>6} | {'fresh memory':>12} {'kept memory':>12} | {'at sigma':>9} "
          f"{'at x1.18':>11} | {'sigma':>7} {'x1.18':>7} | {'ApplyMosaic':>11} {'OpenCV block':>12}   (ms)")
    for level in LEVELS:
        fresh, kept = median[("ours", "gauss", level)], median[("ours", "gauss_kept", level)]
        same, effective = median[("opencv", "gauss", level)], median[("opencv", "gauss_effective", level)]
        print(f"{level:>5} {level:>5} {EFFECTIVE_SIGMA * level:>6.2f} | {fresh:>12.1f} {kept:>12.1f} | {same:>9.1f} "
              f"{effective:>11.1f} | {kept / same:>7.2f} {kept / effective:>7.2f} | "
              f"{median[('ours', 'mosaic', level)]:>11.1f} {median[('opencv', 'mosaic', level)]:>12.1f}")
    print("fresh memory: work memory allocated by every call (what every rebuild paid before); kept memory: "
          "kept between calls, as the capture surface keeps it for its life")
    print("sigma: ours is called with sigma = level; x1.18: the recursive filter's effective sigma (2 / alpha); "
          "OpenCV runs at both; kept / OpenCV below 1 means ours is faster")

    picture_mb = ours.memory["gauss"]["picture_bytes"] / 2**20
    for filt in ("gauss", "mosaic"):
        work_mb = ours.memory[filt]["work_peak_bytes"] / 2**20
        print(f"peak memory of one {filt} rebuild: picture {picture_mb:.1f} MB + work {work_mb:.1f} MB "
              f"= {picture_mb + work_mb:.1f} MB")
    print(f"the blur's work memory kept between calls: {ours.memory['gauss_kept']['work_kept_bytes'] / 2**20:.1f} MB")
    print("goals: GaussianBlur within 60 ms at every level and faster than OpenCV from level 2 up; "
          "ApplyMosaic within 10 ms")
    Path(winetest.ARTIFACTS, "results.json").write_text(json.dumps(
        {"core": core, "ours_core": ours.core, "rounds": RUNS,
         "times_ms": {"-".join(map(str, key)): values for key, values in times.items()},
         "median_ms": {"-".join(map(str, key)): value for key, value in median.items()}}, indent=2))


if __name__ == "__main__":
    main()
