"""Extraction speed of the installer against 7-Zip's 7zr.exe (see bench/run.sh).

Measured, each as the median of BENCH_RUNS runs on the same archive in the same prefix,
the programs taking turns in every round:
  7zr.exe x                        7-Zip's own console extractor
  velmo_setup.exe /S               the whole silent install (it always spends 3 s in its
                                   three attempts to end a running client, 1 s each)
  velmo_setup.exe /S minus 3 s     its extraction and the rest of the install
  extract_tool unzip               the installer's extraction path alone (UnZip over the
                                   archive in memory), without the rest of the install
each once with its standard output sent to a file and once to /dev/null (a character
device, as a console is: a program that writes there unbuffered pays for every write),
and the peak resident memory of the installer process and of 7zr.exe.
"""
import os
import random
import shutil
import statistics
import subprocess
import threading
import time
from pathlib import Path

import archives as A
import winetest

RUNS = int(os.environ.get("BENCH_RUNS", "5"))
KILL_WAIT_SECONDS = 3.0


def pe_like(size, seed):
    """x86-looking bytes: runs of code-like data with E8 call sites, some repetition."""
    rnd = random.Random(seed)
    block = bytearray(rnd.randbytes(65536))
    block[::9] = b"\xe8" * len(block[::9])
    block[1::9] = b"\x00" * len(block[1::9])
    out = bytearray()
    while len(out) < size:
        variant = bytearray(block)
        variant[rnd.randrange(0, 60000):][:4096] = rnd.randbytes(4096)
        out += variant
    return bytes(out[:size])


def text_like(size, seed):
    rnd = random.Random(seed)
    words = [rnd.randbytes(rnd.randrange(2, 9)).hex() for _ in range(4000)]
    out, total = [], 0
    while total < size:
        line = " ".join(rnd.choice(words) for _ in range(12)) + ";\n"
        out.append(line)
        total += len(line)
    return "".join(out).encode()[:size]


def make_payload(folder):
    files = {"velmo.exe": pe_like(48 << 20, 1)}
    for i in range(8):
        files[f"lib{i}.dll"] = pe_like(3 << 20, 10 + i)
    files["resources/app.asar"] = text_like(30 << 20, 2)
    files["resources/media.bin"] = random.Random(3).randbytes(28 << 20)
    for i in range(1500):
        files[f"resources/app/node_modules/m{i // 50}/f{i}.js"] = text_like(4000 + i * 3, 100 + i)
    files["locales/zh-CN.pak"] = random.Random(4).randbytes(4 << 20) + text_like(4 << 20, 5)
    A.make_tree(folder, files)
    return sum(len(v) for v in files.values()), len(files)


class PeakMemory:
    """Polls the peak resident set (VmHWM) of the Wine process running `exe_name`."""

    def __init__(self, exe_name):
        self.exe_name = exe_name.encode()
        self.peak_kib = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._poll, daemon=True)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()

    def _poll(self):
        while not self._stop.is_set():
            for pid in os.listdir("/proc"):
                if not pid.isdigit():
                    continue
                try:
                    if self.exe_name not in Path(f"/proc/{pid}/cmdline").read_bytes():
                        continue
                    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
                        if line.startswith("VmHWM:"):
                            self.peak_kib = max(self.peak_kib, int(line.split()[1]))
                except OSError:
                    pass
            time.sleep(0.02)


OUTPUTS = ("file", "/dev/null")
GOAL = {"extraction": 0.75, "install": 0.85}


def run_with_output(args, output):
    """Runs `wine args` with its standard output sent to a file or to /dev/null."""
    if output == "file":
        return winetest.wine(args, timeout=1800)
    proc = subprocess.run(["wine", *map(str, args)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=1800)
    proc.stdout = "(sent to /dev/null)"
    return proc


def timed(args, exe_name, cleanup, output):
    cleanup()
    os.sync()  # earlier runs' writes must not be flushed during this one
    with PeakMemory(exe_name) as memory:
        start = time.monotonic()
        proc = run_with_output(args, output)
        seconds = time.monotonic() - start
    if proc.returncode != 0:
        raise SystemExit(f"{args[0]} failed ({proc.returncode}):\n{proc.stdout[-2000:]}")
    return seconds, memory.peak_kib


def main():
    work = Path(winetest.WORK)
    src = work / "payload"
    unpacked, count = make_payload(src)
    archive = A.pack(work / "payload.7z", src, "-t7z", "-m0=LZMA2", "-mx=7", "-ms=on")
    print(f"payload: {count} files, {unpacked / 2**20:.1f} MiB unpacked, "
          f"{archive.stat().st_size / 2**20:.1f} MiB packed (7z LZMA2 -mx=7, BCJ on executables)")

    setup = winetest.copy_into_prefix(os.environ["BENCH_SETUP"], "C:\\bench")
    win_archive = winetest.copy_into_prefix(archive, "C:\\bench")
    proc = winetest.wine([os.environ["BENCH_PAYLOAD_TOOL"], setup, win_archive], timeout=600)
    assert proc.returncode == 0, "cannot put the payload into the installer"
    seven_zr = winetest.copy_into_prefix(os.environ["BENCH_7ZR"], "C:\\bench")
    tool = winetest.copy_into_prefix(os.environ["BENCH_EXTRACT_TOOL"], "C:\\bench")

    def clean(folder):
        return lambda: shutil.rmtree(winetest.host_path(folder), ignore_errors=True)

    winetest.wine(["cmd", "/c", "echo", "warm"])  # the prefix is up before the first run
    programs = (
        ("7zr", [seven_zr, "x", "-y", "-bso0", "-bsp0", "-oC:\\out\\7zr", win_archive], "7zr.exe", "C:\\out\\7zr"),
        ("setup", [setup, "/S", "/D=C:\\out\\velmo"], "velmo_setup.exe", "C:\\out\\velmo"),
        ("unzip", [tool, "unzip", win_archive, "C:\\out\\unzip"], "extract_tool.exe", "C:\\out\\unzip"))
    results = {(key, output): [] for key, *_ in programs for output in OUTPUTS}
    peaks = {key: 0 for key, *_ in programs}
    for _ in range(RUNS):
        for output in OUTPUTS:
            for key, args, exe, out in programs:
                seconds, peak = timed(args, exe, clean(out), output)
                results[(key, output)].append(seconds)
                peaks[key] = max(peaks[key], peak)
    assert A.read_tree(winetest.host_path("C:\\out\\velmo")) == A.read_tree(src), "installer output differs"

    med = {k: statistics.median(v) for k, v in results.items()}
    print(f"\nruns: {RUNS} of each (seconds)")
    for (key, output), values in results.items():
        print(f"  {key:5} stdout {output:9}: {', '.join(f'{s:.2f}' for s in values)}")
    print(f"peak RSS: 7zr.exe {peaks['7zr'] / 1024:.1f} MiB, velmo_setup.exe {peaks['setup'] / 1024:.1f} MiB, "
          f"extract_tool.exe {peaks['unzip'] / 1024:.1f} MiB")
    for output in OUTPUTS:
        seven = med[("7zr", output)]
        install = med[("setup", output)] - KILL_WAIT_SECONDS
        unzip = med[("unzip", output)]
        print(f"\nstdout to {output}: medians")
        print(f"  {'7zr.exe x':38} {seven:6.2f} s")
        print(f"  {'velmo_setup.exe /S (whole install)':38} {med[('setup', output)]:6.2f} s")
        print(f"  {'velmo_setup.exe /S minus the 3 s wait':38} {install:6.2f} s")
        print(f"  {'extract_tool unzip (extraction only)':38} {unzip:6.2f} s   "
              f"{unpacked / 2**20 / unzip:5.1f} MiB/s of output")
        print(f"  ours / 7zr: extraction only {unzip / seven:.2f}x (goal: within {GOAL['extraction']:.2f}x), "
              f"install minus its fixed waits {install / seven:.2f}x (goal: within {GOAL['install']:.2f}x)")

if __name__ == "__main__":
    main()
