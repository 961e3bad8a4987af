"""Fuzz test of the installer's extraction path under Wine: deterministic and bounded.

Invariants: whatever a damaged archive holds, the extraction ends (no crash, no hang),
reports exactly one completion, writes nothing outside its destination folder, and
says "success" only when every file it wrote equals the original. A variant whose
header was edited with both CRCs made right again is a sound archive of other
contents to 7-Zip at times: there "success" needs 7-Zip's own test to pass too, and
each file written must still be one of the originals. After every "success" the tree
on disk is what the archive lists: each item that is not a deletion marker, a file
with its size and CRC, nothing else. Two multi-block LZMA2 archives, one with a damaged
run in its packed data and one with an item named like a device, fail every time in
REPEATS extractions each.

A small corpus is made with 7-Zip (multi-block LZMA2, BCJ, Copy, solid and not, empty
files and folders, Chinese names, packed and plain headers, a differential archive
with anti-items), then a fixed number of variants of each is made with a fixed seed:
bit flips, byte runs, truncations and header edits. extract_fuzz.exe extracts them all
in one process.
"""
import os
import random
import re
from concurrent.futures import ThreadPoolExecutor
import subprocess
import time
import unittest
import zlib
from pathlib import Path

import archives as A
import winetest

FUZZ = Path(os.environ["EXTRACT_FUZZ"])
SEED = 19
VARIANTS_PER_KIND = int(os.environ.get("VELMO_FUZZ_VARIANTS", "70"))
KINDS = ("bits", "run", "truncate", "header")
REPEATS = 60
TIMEOUT_SECONDS = winetest.scaled(600)


def source_files():
    return {
        "velmo.exe": A.pe_like(24_000, 1),
        "lib/helper.dll": A.pe_like(6_000, 2),
        "文档/说明.txt": "说明：Pelaro 客户端。\n".encode("utf-8") * 60,
        "data/random.bin": A.random_bytes(8_000, 3),
        "data/text.txt": b"const x = require('y');\n" * 500,
        "empty.txt": b"",
    }


CORPUS = {  # name: 7-Zip switches
    "multiblock.7z": ["-m0=lzma2:d=64k:c=16k", "-mmt=4"],
    "multiblock-plain.7z": ["-m0=lzma2:d=64k:c=16k", "-mmt=4", "-mhc=off"],
    "bcj-plain.7z": ["-m0=LZMA2", "-mf=BCJ", "-mhc=off"],
    "copy-plain.7z": ["-m0=Copy", "-mhc=off"],
    "nonsolid-plain.7z": ["-m0=LZMA2", "-ms=off", "-mhc=off"],
}


def fix_crcs(data):
    """Makes the next-header CRC and the start-header CRC right for the bytes as they are."""
    data = bytearray(data)
    start = A.header_offset(data)
    size = int.from_bytes(data[20:28], "little")
    data[28:32] = zlib.crc32(bytes(data[start:start + size])).to_bytes(4, "little")
    data[8:12] = zlib.crc32(bytes(data[12:32])).to_bytes(4, "little")
    return bytes(data)


def mutate(kind, data, rnd):
    data = bytearray(data)
    if kind == "bits":
        for _ in range(rnd.randint(1, 3)):
            data[rnd.randrange(len(data))] ^= 1 << rnd.randrange(8)
    elif kind == "run":
        length = rnd.randint(2, 64)
        offset = rnd.randrange(len(data) - length)
        fill = rnd.choice([None, 0x00, 0xFF])
        data[offset:offset + length] = (rnd.randbytes(length) if fill is None else bytes([fill]) * length)
    elif kind == "truncate":
        del data[rnd.randrange(1, len(data)):]
    else:  # header: one or two fields of the (last) header, both CRCs made right again
        start = A.header_offset(data)
        size = int.from_bytes(data[20:28], "little")
        for _ in range(rnd.randint(1, 2)):
            at = start + rnd.randrange(size)
            data[at] = rnd.choice([data[at] ^ (1 << rnd.randrange(8)), (data[at] + 1) & 0xFF,
                                   (data[at] - 1) & 0xFF, 0x00, 0xFF, rnd.randrange(256)])
        data = bytearray(fix_crcs(data))
    return bytes(data)


def upper_bmp(name):
    """Upper case as NTFS's table has it: characters within U+0000-U+FFFF only, one for one."""
    return "".join(u if ord(c) <= 0xFFFF and len(u := c.upper()) == 1 else c for c in name)


def name_key(path):
    """The name under which Windows finds a relative path: components without trailing
    dots and blanks, empty ones dropped, upper case."""
    parts = [part.rstrip(". ") for part in re.split(r"[\\/]", path)]
    return "\\".join(upper_bmp(part) for part in parts if part)


def on_disk(files, dirs):
    """The tree that extract_fuzz reported, by name key."""
    return {name_key(p): v for p, v in files.items()}, {name_key(p) for p in dirs}


def listed(items):
    """The tree that an archive's items make on disk: deletion markers (anti-items) are
    not written, an item without a name is "[Content]", every folder above an item exists."""
    files, dirs = {}, set()
    for kind, size, crc, path in items:
        if kind == "anti":
            continue
        key = name_key(path or "[Content]")
        if kind == "dir":
            dirs.add(key)
        else:
            files[key] = (size, crc)
        dirs.update(key[:i] for i, c in enumerate(key) if c == "\\")
    return files, dirs


def sound_to_7zip(path):
    proc = subprocess.run([A.seven_zip_command(), "t", str(path)], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL, timeout=60)
    return proc.returncode == 0


def unpacked_tree(folder):
    files, dirs = {}, set()
    for p in sorted(folder.rglob("*")):
        rel = str(p.relative_to(folder)).replace("/", "\\")
        if p.is_dir():
            dirs.add(rel)
        else:
            data = p.read_bytes()
            files[rel] = (len(data), zlib.crc32(data))
    return files, dirs


class Fuzz(unittest.TestCase):
    def test_damaged_archives_never_crash_hang_escape_or_succeed_wrongly(self):
        # Catches: a crash or hang in the engine or the wrapper on damaged input (the
        # multithreaded LZMA2 decoder unwinding while its threads run, among others),
        # a second or missing completion report, an item written outside the folder,
        # and "success" for an archive that lost, damaged or misplaced files.
        root = winetest.host_path("C:\\fuzz")
        src = root / "src"
        A.make_tree(src, source_files())
        (src / "empty-folder").mkdir()
        files, dirs = unpacked_tree(src)
        originals = set(files.values())
        # The differential archive's one file is its original; its deletion markers are
        # no item to write.
        differential = A.make_differential(root / "corpus" / "differential.7z", root / "differential")
        expected = {name: (files, dirs) for name in CORPUS}
        expected["differential.7z"] = ({"f4.txt": (2, zlib.crc32(b"4\n"))}, set())
        originals.add(expected["differential.7z"][0]["f4.txt"])

        rnd = random.Random(SEED)
        cases = []  # [windows path, kind, sound to 7-Zip (header edits only)]
        to_test = []
        (root / "variants").mkdir(parents=True)
        corpus = {name: A.pack(root / "corpus" / name, src, "-t7z", *switches) for name, switches in CORPUS.items()}
        corpus["differential.7z"] = differential
        for name, archive in corpus.items():
            data = archive.read_bytes()
            for kind in KINDS:
                for n in range(VARIANTS_PER_KIND):
                    variant = root / "variants" / f"{Path(name).stem}-{kind}-{n}.7z"
                    variant.write_bytes(mutate(kind, data, rnd))
                    cases.append([f"C:\\fuzz\\variants\\{variant.name}", kind, None, name])
                    if kind == "header":
                        to_test.append((len(cases) - 1, variant))
        multiblock = (root / "corpus" / "multiblock.7z").read_bytes()
        damaged = bytearray(multiblock)
        damaged[32 + 9000:32 + 9024] = bytes(24)  # inside the second of several LZMA2 blocks
        (root / "variants" / "multiblock-damaged.7z").write_bytes(damaged)
        device = root / "variants" / "multiblock-device.7z"
        device.write_bytes(multiblock)
        A.rename_items(device, "velmo.exe", "conin$")
        for _ in range(REPEATS):
            for name in ("multiblock-damaged.7z", "multiblock-device.7z"):
                cases.append([f"C:\\fuzz\\variants\\{name}", "must-fail", False, None])
        # A folder that Windows cannot make ("what?"): a sound archive to 7-Zip, whose
        # "success" would leave the folder missing.
        (root / "bad-name" / "what?").mkdir(parents=True)
        A.seven_zip("a", "-t7z", root / "variants" / "bad-folder.7z", "what?", cwd=root / "bad-name")
        cases.append(["C:\\fuzz\\variants\\bad-folder.7z", "as-listed", True, None])
        with ThreadPoolExecutor(max_workers=4) as pool:
            for (index, _), sound in zip(to_test, pool.map(lambda t: sound_to_7zip(t[1]), to_test)):
                cases[index][2] = sound
        list_file = root / "list.txt"
        list_file.write_text("".join(f"{case[0]}\n" for case in cases), encoding="utf-8")

        before = drive_c_entries()
        out_path = Path(winetest.WORK) / "fuzz-out.txt"
        start = time.monotonic()
        with open(out_path, "wb") as out:
            try:
                proc = subprocess.run(["wine", FUZZ, "C:\\fuzz\\list.txt", "C:\\fuzz\\dest\\out",
                                       "C:\\fuzz\\trash"],
                                      stdout=out, stderr=subprocess.DEVNULL, timeout=TIMEOUT_SECONDS)
                returncode = proc.returncode
            except subprocess.TimeoutExpired:
                returncode = None
        seconds = time.monotonic() - start
        lines = out_path.read_bytes().decode("utf-8", "replace").splitlines()
        (Path(winetest.ARTIFACTS) / "fuzz-out.txt").write_text("\n".join(l for l in lines if l.startswith("@")))
        started = [l[len("@case="):] for l in lines if l.startswith("@case=")]
        last = cases[int(started[-1])][0] if started else "none"
        self.assertIsNotNone(returncode, f"hang: no end within {TIMEOUT_SECONDS} s, last case {last}")
        self.assertEqual(returncode, 0, f"crash (exit {returncode:#x}) in case {last}")
        self.assertIn("@done=", lines, f"ended early after case {last}")
        summary = f"{len(cases)} variants extracted in {seconds:.1f} s"
        print(summary)

        results = {}
        for line in lines:
            if not line.startswith("@") or "=" not in line:
                continue
            key, value = line[1:].split("=", 1)
            if key in ("outcome", "file", "dir", "item", "outside", "stuck"):
                index, rest = value.split("|", 1)
                entry = results.setdefault(int(index), {"file": {}, "dir": set(), "item": [], "outside": [],
                                                        "stuck": []})
                if key == "outcome":
                    completions, text = rest.split("|", 1)
                    entry["completions"], entry["text"] = int(completions), text
                elif key == "file":
                    rel, size, crc = rest.rsplit("|", 2)
                    entry["file"][rel] = (int(size), int(crc, 16))
                elif key == "dir":
                    entry["dir"].add(rest)
                elif key == "item":
                    kind, size, crc, path = rest.split("|", 3)
                    entry["item"].append((kind, int(size), int(crc, 16), path))
                else:
                    entry[key].append(rest)

        problems = []
        successes = 0
        for index, (path, kind, sound, source) in enumerate(cases):
            entry = results.get(index)
            if entry is None or "completions" not in entry:
                problems.append(f"{path}: no outcome")
                continue
            if entry["completions"] != 1:
                problems.append(f"{path}: {entry['completions']} completion reports")
            if entry["outside"] or entry["stuck"]:
                problems.append(f"{path}: outside {entry['outside']}, left {entry['stuck']}")
            if entry["text"] != "success":
                continue
            successes += 1
            if on_disk(entry["file"], entry["dir"]) != listed(entry["item"]):
                problems.append(f"{path}: success, but the tree on disk is not what the archive lists")
            if kind == "must-fail":
                problems.append(f"{path}: success for a damaged or hostile archive")
            elif kind == "as-listed":
                pass
            elif kind != "header":
                if (entry["file"], entry["dir"]) != expected[source]:
                    problems.append(f"{path}: success, but the files differ from the originals")
            elif not sound:
                problems.append(f"{path}: success for an archive that 7-Zip finds broken")
            elif not set(entry["file"].values()) <= originals:
                problems.append(f"{path}: success with a file that is none of the originals")
        summary += f"; {successes} of them with success"
        print(summary)
        (Path(winetest.ARTIFACTS) / "fuzz-summary.txt").write_text(summary + "\n")
        self.assertEqual(problems, [], "\n".join(problems[:30]))
        self.assertEqual(drive_c_entries() - before, set(), "written outside the fuzz folder")


def drive_c_entries():
    """Everything on drive C: but the system's folders and the test's own data (the
    destination's own parent is checked by the driver after each case)."""
    drive_c = winetest.PREFIX / "drive_c"
    own = [drive_c / "windows", drive_c / "users"] + [drive_c / "fuzz" / d for d in ("src", "corpus", "variants", "dest", "trash")]
    return {p for p in drive_c.rglob("*") if not any(p.is_relative_to(o) for o in own)}


if __name__ == "__main__":
    unittest.main()
