"""The extraction wrapper and the payload adaptor, black-box under Wine.

Invariants: every supported format (7z with BCJ+LZMA2 and BCJ2, zip, cab, lzma, lzma86)
extracts to exactly the packed bytes and lists its items; a 7z payload extracts to the
same tree as 7-Zip's own 7zr.exe; a damaged or hostile archive ends in exactly one
failure report (never "success"), with no crash and nothing written outside the
destination folder.
"""
import os
import re
import shutil
import unittest
from pathlib import Path

import archives as A
import winetest

TOOL = Path(os.environ["EXTRACT_TOOL"])
SEVEN_ZR = Path(os.environ["SEVEN_ZR"])
HRESULT_CRC = "0x80070017"        # ERROR_CRC
HRESULT_BAD_PATH = "0x800700a1"   # ERROR_BAD_PATHNAME
HRESULT_NOT_SUPPORTED = "0x80070032"
HRESULT_CORRUPT = "0x80070570"    # ERROR_FILE_CORRUPT
HRESULT_INVALID_ARG = "0x80070057"
HRESULT_SAME_TARGET = "0x800700b7"  # ERROR_ALREADY_EXISTS
HRESULT_NOT_ON_DISK = "0x80070490"  # ERROR_NOT_FOUND
FOLDER_NOT_MADE = "0x0000065f"      # 1631 (ERROR_CREATE_FAILED), a plain number


def sample_files():
    """Mixed content: PE-like code (BCJ acts on it), text, random bytes, nested folders,
    an empty file and a non-ASCII name."""
    return {
        "velmo.exe": A.pe_like(300_000, 1),
        "lib/helper.dll": A.pe_like(120_000, 2),
        "resources/app.asar": (b"const x = require('y');\n" * 8000),
        "resources/blob.bin": A.random_bytes(90_000, 3),
        "locales/zh-CN.pak": "你好，Pelaro".encode("utf-8") * 500,
        "empty.txt": b"",
        "文档/说明.txt": "说明".encode("utf-8"),
    }


def run(*args, cwd=None):
    proc = winetest.wine([TOOL, *args], timeout=300, cwd=cwd)
    fields = {}
    for line in proc.stdout.splitlines():
        m = re.match(r"@(\w+)=(.*)$", line)
        if m:
            fields.setdefault(m.group(1), []).append(m.group(2))
    return proc, fields


def unzip_fails_once(test, archive, dest, code):
    """Extracts through the installer's path: no crash, one failure report, the result `code`."""
    proc, out = run("unzip", archive, dest)
    test.assertEqual(proc.returncode, 0, f"tool crashed: {proc.stdout}\n{proc.stderr}")
    test.assertEqual(len(out.get("completed", [])), 1, proc.stdout)
    test.assertNotEqual(out["completed"][0], "success", proc.stdout)
    test.assertEqual(out["result"], [code], proc.stdout)
    return proc


class Fixtures:
    """A source tree and archives on drive C: of the test prefix."""

    def __init__(self, name):
        self.win_root = f"C:\\{name}"
        self.root = winetest.host_path(self.win_root)
        self.root.mkdir(parents=True, exist_ok=True)

    def path(self, name):
        return self.root / name

    def win(self, name):
        return f"{self.win_root}\\{name}"


def drive_c_entries():
    drive_c = winetest.PREFIX / "drive_c"
    return {p for p in drive_c.rglob("*")
            if not p.is_relative_to(drive_c / "windows") and not p.is_relative_to(drive_c / "users")}


class Formats(unittest.TestCase):
    """Each format: the wrapper probes it, lists it and extracts the packed bytes."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("formats")
        cls.files = sample_files()
        A.make_tree(cls.fx.path("src"), cls.files)
        src = cls.fx.path("src")
        A.pack(cls.fx.path("bcj.7z"), src, "-t7z", "-m0=LZMA2", "-mf=BCJ")
        A.pack(cls.fx.path("bcj2.7z"), src, "-t7z", "-m0=LZMA2", "-mf=BCJ2")
        A.pack(cls.fx.path("deflate.zip"), src, "-tzip", "-mm=Deflate")
        ascii_files = {k: v for k, v in cls.files.items() if k.isascii()}
        A.make_cab(cls.fx.path("mszip.cab"), ascii_files)
        cls.single = cls.files["velmo.exe"]
        A.make_lzma(cls.fx.path("single.lzma"), cls.single)
        A.make_lzma86(cls.fx.path("single.lzma86"), cls.single)

    def test_each_format_extracts_and_lists(self):
        # Catches: a handler or codec missing from the engine build (dropped
        # self-registration, BCJ/BCJ2 not decoding), a probe order that picks the
        # wrong handler, items written to the wrong place or with the wrong bytes.
        cases = [
            ("bcj.7z", 1, self.files),
            ("bcj2.7z", 1, self.files),
            ("deflate.zip", 2, self.files),
            ("mszip.cab", 8, {k: v for k, v in self.files.items() if k.isascii()}),
            ("single.lzma", 9, {"[Content]": self.single}),
            ("single.lzma86", 10, {"[Content]": self.single}),
        ]
        for archive, fmt, expected in cases:
            with self.subTest(archive=archive):
                dest = self.fx.win(f"out-{archive}")
                proc, out = run("extract", self.fx.win(archive), dest)
                self.assertEqual(proc.returncode, 0, proc.stderr)
                self.assertEqual(out["result"], ["0x00000000"], proc.stdout)
                self.assertEqual(out["format"], [str(fmt)])
                self.assertEqual(out["finished"], [self.fx.win(archive)])
                self.assertEqual(A.read_tree(winetest.host_path(dest)), expected)

                _, listed = run("list", self.fx.win(archive))
                self.assertEqual(listed["format"], [str(fmt)])
                items = dict(i.rsplit("|", 1) for i in listed["item"])
                files = {k: v for k, v in expected.items() if k != "[Content]"}
                for rel, data in files.items():
                    self.assertEqual(items.get(rel.replace("/", "\\")), str(len(data)), rel)
                if "[Content]" in expected:  # the lzma formats carry no name
                    self.assertEqual(list(items), [""])

    def test_explicit_format_reads_with_that_handler(self):
        # Catches: SetFormat being ignored, or a format set explicitly still probed.
        _, listed = run("list", self.fx.win("deflate.zip"), "8")  # cab handler: not a cab
        self.assertEqual(listed["format"], ["8"])
        self.assertEqual(listed["count"], ["0"])

    def test_extraction_replaces_existing_files(self):
        # Catches: an old file of the same name kept, or its content mixed with the new.
        dest = self.fx.win("over")
        target = winetest.host_path(dest) / "velmo.exe"
        target.parent.mkdir(parents=True)
        target.write_bytes(b"old content that is longer than nothing" * 100000)
        _, out = run("unzip", self.fx.win("bcj.7z"), dest)
        self.assertEqual(out["completed"], ["success"])
        self.assertEqual(target.read_bytes(), self.files["velmo.exe"])


class SameAsSevenZip(unittest.TestCase):
    """The payload adaptor writes exactly the tree that 7-Zip's own extractor writes."""

    def test_tree_is_byte_identical_to_7zr(self):
        # Catches: truncated or padded files, wrong BCJ/BCJ2 decoding, lost empty files
        # or folders, mangled non-ASCII names.
        fx = Fixtures("same")
        A.make_tree(fx.path("src"), sample_files())
        fx.path("src/empty-folder").mkdir()
        seven_zr = winetest.copy_into_prefix(SEVEN_ZR, fx.win_root)
        for name, switches in (("bcj.7z", ["-mf=BCJ"]), ("bcj2.7z", ["-mf=BCJ2"])):
            with self.subTest(archive=name):
                A.pack(fx.path(name), fx.path("src"), "-t7z", "-m0=LZMA2", "-mx=7", *switches)
                ref = fx.win(f"ref-{name}")
                proc = winetest.wine([seven_zr, "x", "-y", f"-o{ref}", fx.win(name)], timeout=300)
                self.assertEqual(proc.returncode, 0, proc.stdout + proc.stderr)
                ours = fx.win(f"ours-{name}")
                _, out = run("unzip", fx.win(name), ours)
                self.assertEqual(out["completed"], ["success"])
                ref_host, ours_host = winetest.host_path(ref), winetest.host_path(ours)
                self.assertEqual(A.read_tree(ours_host), A.read_tree(ref_host))
                self.assertEqual(sorted(p.relative_to(ours_host) for p in ours_host.rglob("*")),
                                 sorted(p.relative_to(ref_host) for p in ref_host.rglob("*")))


class HostileArchives(unittest.TestCase):
    """Damaged and hostile archives: one failure report each, nothing outside the folder."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("hostile")
        files = {"a/first.txt": b"first" * 1000, "b.bin": A.random_bytes(50_000, 9),
                 "velmo.exe": A.pe_like(60_000, 4)}
        A.make_tree(cls.fx.path("src"), files)
        good = A.pack(cls.fx.path("good.7z"), cls.fx.path("src"), "-t7z", "-m0=LZMA2", "-mf=BCJ")
        data = good.read_bytes()
        cls.fx.path("truncated.7z").write_bytes(data[: len(data) * 2 // 3])
        flipped = bytearray(data)
        flipped[A.header_offset(data) + 3] ^= 0x40
        cls.fx.path("header-crc.7z").write_bytes(flipped)
        flipped = bytearray(data)
        flipped[32 + 100] ^= 0x01
        cls.fx.path("data-byte.7z").write_bytes(flipped)
        for name, new_name in (("parent.7z", "../escaped.bin"), ("deep-parent.7z", "a/../../escaped.bin"),
                               ("absolute.7z", "/escaped.bin"), ("drive.7z", "C:/escaped.bin"),
                               ("drive-relative.7z", "C:escaped.bin"), ("device.7z", "a/nul.txt")):
            shutil.copy(good, cls.fx.path(name))
            A.rename_items(cls.fx.path(name), "b.bin", new_name)
        A.make_7z_stored(cls.fx.path("unknown-method.7z"), {"x.txt": b"abc"}, method=b"\x7f\x7e\x7d")
        A.make_7z_empty(cls.fx.path("empty.7z"))
        A.make_tree(cls.fx.path("zero-src"), {"velmo.exe": b"", "sub/empty.txt": b""})
        A.pack(cls.fx.path("zero-bytes.7z"), cls.fx.path("zero-src"), "-t7z")

    def unzip(self, archive):
        before = drive_c_entries()
        dest = self.fx.win(f"out-{archive}")
        proc, out = run("unzip", self.fx.win(archive), dest)
        self.assertEqual(proc.returncode, 0, f"tool crashed: {proc.stdout}\n{proc.stderr}")
        dest_host = winetest.host_path(dest)
        outside = {p for p in drive_c_entries() - before if not p.is_relative_to(dest_host)}
        self.assertEqual(outside, set(), "written outside the destination folder")
        return proc, out

    def test_each_damaged_or_hostile_archive_fails_once(self):
        # Catches: a crash, a failure reported as "success" (an item's CRC or method
        # error ignored, a last error of 0 taken for success), two completion reports,
        # an item path that climbs out of the folder or names a drive or device.
        cases = [("truncated.7z", None), ("header-crc.7z", None), ("data-byte.7z", HRESULT_CRC),
                 ("parent.7z", HRESULT_BAD_PATH), ("deep-parent.7z", HRESULT_BAD_PATH),
                 ("absolute.7z", HRESULT_BAD_PATH), ("drive.7z", HRESULT_BAD_PATH),
                 ("drive-relative.7z", HRESULT_BAD_PATH), ("device.7z", HRESULT_BAD_PATH),
                 ("unknown-method.7z", HRESULT_NOT_SUPPORTED)]
        for archive, code in cases:
            with self.subTest(archive=archive):
                proc, out = self.unzip(archive)
                self.assertEqual(len(out.get("completed", [])), 1, proc.stdout)
                self.assertNotEqual(out["completed"][0], "success")
                self.assertNotEqual(out["completed"][0], "")
                self.assertNotEqual(out["result"], ["0x00000000"])
                if code:
                    self.assertEqual(out["result"], [code])
                self.assertIn("decompress 7z to dir failed", proc.stdout)
        self.assertFalse(winetest.host_path("C:\\escaped.bin").exists())
        self.assertFalse(winetest.host_path(f"{self.fx.win_root}\\escaped.bin").exists())

    def test_damaged_header_is_never_a_success_code(self):
        # Catches: the engine's S_FALSE ("not an archive") coming back as the result, a
        # success value that FAILED() callers would take for a good extraction.
        for archive in ("truncated.7z", "header-crc.7z"):
            with self.subTest(archive=archive):
                _, out = self.unzip(archive)
                self.assertEqual(out["result"], [HRESULT_CORRUPT])

    def test_archives_without_data_succeed(self):
        # Catches: an empty payload taken for an error; progress divided by a total of 0
        # (items of zero bytes announce that total and report (0, 0)).
        for archive, progress_calls, files in (("empty.7z", "0", {}),
                                               ("zero-bytes.7z", None, {"velmo.exe": b"", "sub/empty.txt": b""})):
            with self.subTest(archive=archive):
                proc, out = self.unzip(archive)
                self.assertEqual(out["completed"], ["success"], proc.stdout)
                if progress_calls is not None:
                    self.assertEqual(out["progress_calls"], [progress_calls])
                else:
                    self.assertNotEqual(out["progress_calls"], ["0"])
                    self.assertEqual(out["first_progress"], ["0/0"])
                    self.assertEqual(out["last_progress"], ["0/0"])
                self.assertEqual(A.read_tree(winetest.host_path(self.fx.win(f"out-{archive}"))), files)

    def test_empty_destination_is_refused(self):
        # Catches: an archive extracted into the root of the current drive when the
        # destination folder is empty (item paths joined to "").
        cwd = winetest.host_path(self.fx.win("cwd"))
        cwd.mkdir(exist_ok=True)
        before = drive_c_entries()
        for command in ("extract", "unzip"):
            with self.subTest(command=command):
                proc, out = run(command, self.fx.win("good.7z"), "", cwd=cwd)
                self.assertEqual(out["result"], [HRESULT_INVALID_ARG], proc.stdout)
                if command == "unzip":
                    self.assertEqual(len(out["completed"]), 1)
                    self.assertNotEqual(out["completed"][0], "success")
        self.assertEqual(drive_c_entries() - before, set(), "written although the destination is empty")

    def test_folder_that_cannot_be_written_fails_once(self):
        # Catches: a destination below a file (no folder can be made) reported as success.
        proc, out = run("unzip", self.fx.win("good.7z"), self.fx.win("good.7z\\inside"))
        self.assertEqual(len(out["completed"]), 1)
        self.assertNotEqual(out["completed"][0], "success")
        self.assertNotEqual(out["result"], ["0x00000000"])

    def test_existing_target_that_cannot_be_replaced_fails(self):
        # Catches: an old file that cannot be removed (its path is longer than MAX_PATH)
        # silently kept while the extraction reports success because the last error was 0.
        deep = "\\".join(["d" * 60] * 5)
        dest = self.fx.win(deep)
        old = winetest.host_path(dest) / "b.bin"
        old.parent.mkdir(parents=True)
        old.write_bytes(b"old")
        proc, out = run("unzip", self.fx.win("good.7z"), dest)
        self.assertEqual(len(out["completed"]), 1)
        self.assertNotEqual(out["completed"][0], "success", proc.stdout)
        self.assertNotEqual(out["result"], ["0x00000000"])

    def test_progress_starts_at_zero_and_ends_at_total(self):
        # Catches: a first report that is not (0, total), or a last one short of the total.
        _, out = self.unzip("good.7z")
        total = out["first_progress"][0].split("/")[1]
        self.assertEqual(out["first_progress"], [f"0/{total}"])
        self.assertEqual(out["last_progress"], [f"{total}/{total}"])
        self.assertNotIn("progress_went_back", out)


class ConsoleLines(unittest.TestCase):
    """The extraction's console lines are buffered, yet none is lost: not at the end,
    not on a failure, not when the process crashes in the middle."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("console")
        A.make_tree(cls.fx.path("src"), {f"f{i}.txt": f"file {i}".encode() * 50 for i in range(6)})
        A.pack(cls.fx.path("six.7z"), cls.fx.path("src"), "-t7z", "-m0=Copy", "-ms=off")

    def test_lines_written_before_a_crash_are_kept(self):
        # Catches: the lines of items already written lost in a buffer when the process
        # dies (a crash in a callback, the engine or the system), where standard output
        # is a file and the runtime keeps what is pending until a flush.
        dest = self.fx.win("crash")
        proc, out = run("extract", self.fx.win("six.7z"), dest, "3")
        self.assertNotEqual(proc.returncode, 0, "the tool was to crash")
        self.assertEqual(len(out.get("written", [])), 2, proc.stdout)
        done = re.findall(r"^FileDone:.*\\(f\d\.txt)\s*$", proc.stdout, re.M)
        self.assertEqual(len(done), 3, f"lines of written items lost:\n{proc.stdout}")
        self.assertNotIn("@result", proc.stdout)

    def test_every_line_arrives_in_order_at_the_end(self):
        # Catches: lines lost or reordered between the wrapper's buffered output and
        # other output of the same process.
        for command in ("extract", "unzip"):
            with self.subTest(command=command):
                proc, out = run(command, self.fx.win("six.7z"), self.fx.win(f"all-{command}"))
                lines = [l for l in proc.stdout.splitlines() if l.startswith(("FileBegin:", "FileDone:", "@"))]
                begins = [i for i, l in enumerate(lines) if l.startswith("FileBegin:")]
                dones = [i for i, l in enumerate(lines) if l.startswith("FileDone:")]
                self.assertEqual((len(begins), len(dones)), (6, 6), proc.stdout)
                self.assertTrue(all(b < d for b, d in zip(begins, dones)), proc.stdout)
                self.assertEqual(out["result"], ["0x00000000"], proc.stdout)
                self.assertGreater(lines.index(f"@result={out['result'][0]}"), dones[-1], proc.stdout)


class ArchivesThatLoseFiles(unittest.TestCase):
    """Archives that the engine opens although items would be lost, misplaced or replace
    one another: each fails once with a clear text, before anything is written."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("losing")
        fx = cls.fx
        # Fixed file times: with the start header lost, 7-Zip looks for the header from the
        # archive's end, and a time whose bytes read as a header's start would make the
        # archive unreadable on some runs.
        A.make_tree(fx.path("src"), {"a.txt": b"first" * 400, "b/c.bin": A.random_bytes(3000, 5)},
                    mtime=1767225600)
        good = A.pack(fx.path("good.7z"), fx.path("src"), "-t7z", "-mhc=off").read_bytes()
        zeroed = bytearray(good)
        zeroed[8:32] = bytes(24)       # the start header lost: 7-Zip finds the header anyway
        fx.path("start-header-lost.7z").write_bytes(zeroed)
        fx.path("data-after-end.7z").write_bytes(good + b"\0" * 64)
        two = [("a.txt", b"one"), ("b.txt", b"two")]
        A.make_7z_items(fx.path("names-tail.7z"), two, names_tail="c.txt".encode("utf-16-le") + b"\0\0")
        A.make_7z_items(fx.path("filler.7z"), two, filler=b"\x01")
        A.make_7z_items(fx.path("nameless.7z"), [("", bytes([65 + i]) * 10) for i in range(7)], names=False)
        A.make_7z_items(fx.path("same-path.7z"), [("a.txt", b"one"), ("x.txt", b"x"), ("a.txt", b"two")])
        A.make_7z_items(fx.path("other-case.7z"), [("dir/Velmo.exe", b"one"), ("DIR/velmo.EXE", b"two")])
        A.make_7z_items(fx.path("file-and-folder.7z"), [("a", None), ("b.txt", b"b"), ("a", b"file")])
        A.make_7z_items(fx.path("file-over-folder.7z"), [("a/b.txt", b"b"), ("c.txt", b"c"), ("a", b"file")])
        A.make_7z_items(fx.path("device-later.7z"), [("a.txt", b"a"), ("b/aux.txt", b"b")])
        A.make_7z_items(fx.path("superscript-port.7z"), [("a.txt", b"a"), ("b/COM\u00b9.txt", b"b")])
        A.make_7z_lzma2_block(fx.path("block-after-end.7z"), {"a.txt": b"hello" * 900, "b.txt": b"world" * 900},
                              after_end=b"not LZMA2 any more")

    def test_each_fails_before_anything_is_written(self):
        # Catches: "success" for an archive that 7-Zip reports as a "Headers Error" (its
        # header CRC is right) or with data after its end; nameless items or two of one
        # path (as Windows compares names) written over one another; a file that deletes
        # a folder extracted before it; a port name with a superscript digit (COM¹), which
        # Windows reserves, accepted; a refused item found only after earlier items
        # were written; a block's data error reported apart from its items ignored.
        cases = [("start-header-lost.7z", HRESULT_CORRUPT, "ArchiveError:warnings"),
                 ("data-after-end.7z", HRESULT_CORRUPT, "ArchiveError:data after the end"),
                 ("names-tail.7z", HRESULT_CORRUPT, "ArchiveError:errors"),
                 ("filler.7z", HRESULT_CORRUPT, "ArchiveError:errors"),
                 ("nameless.7z", HRESULT_SAME_TARGET, "DuplicateTarget:[Content]"),
                 ("same-path.7z", HRESULT_SAME_TARGET, "DuplicateTarget:a.txt"),
                 ("other-case.7z", HRESULT_SAME_TARGET, "DuplicateTarget:DIR\\velmo.EXE"),
                 ("file-and-folder.7z", HRESULT_SAME_TARGET, "DuplicateTarget:a"),
                 ("file-over-folder.7z", HRESULT_SAME_TARGET, "DuplicateTarget:a"),
                 ("device-later.7z", HRESULT_BAD_PATH, "UnsafePath:b\\aux.txt"),
                 # The line is in the ANSI code page (1252), read here as UTF-8: "¹" shows as U+FFFD.
                 ("superscript-port.7z", HRESULT_BAD_PATH, "UnsafePath:b\\COM\ufffd.txt"),
                 ("block-after-end.7z", HRESULT_CRC, "DataError:block 0")]
        for archive, code, line in cases:
            with self.subTest(archive=archive):
                dest = self.fx.win(f"out-{archive}")
                proc = unzip_fails_once(self, self.fx.win(archive), dest, code)
                self.assertIn(line, proc.stdout)
                if archive != "block-after-end.7z":  # its damage shows once it is decoded
                    dest_host = winetest.host_path(dest)
                    written = list(dest_host.rglob("*")) if dest_host.exists() else []
                    self.assertEqual(written, [], "written before the archive was refused")

    def test_files_of_an_earlier_installation_are_still_replaced(self):
        # Catches: the check for items landing on one target taking files already on
        # disk for such a clash (an update must replace them, a folder of the old
        # version included).
        dest = self.fx.win("update")
        old = winetest.host_path(dest)
        A.make_tree(old, {"a.txt": b"old", "b/c.bin": b"old", "b/old-only.txt": b"kept"})
        _, out = run("unzip", self.fx.win("good.7z"), dest)
        self.assertEqual(out["completed"], ["success"])
        self.assertEqual(A.read_tree(old), {**A.read_tree(self.fx.path("src")), "b/old-only.txt": b"kept"})


def tree_entries(folder):
    """Every file and folder under `folder`, as relative paths with "/"."""
    return {p.relative_to(folder).as_posix() for p in folder.rglob("*")}


class ArchivesThatDoNotLand(unittest.TestCase):
    """Archives whose items the file system cannot place where the archive says, found
    only while they are written: each fails once with its cause, never "success" with an
    item missing."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("not-landing")
        fx = cls.fx
        A.make_tree(fx.path("src"), {"a.txt": b"a" * 100})
        fx.path("src/what?").mkdir()                     # a folder that Windows cannot make
        A.seven_zip("a", "-t7z", fx.path("what.7z"), "a.txt", "what?", cwd=fx.path("src"))
        # A folder item renamed in the header to names that no folder can have.
        A.make_tree(fx.path("plain"), {"a.txt": b"a" * 100})
        fx.path("plain/x").mkdir()
        plain = A.pack(fx.path("plain.7z"), fx.path("plain"), "-t7z")
        for name, new_name in (("quote.7z", 'su"'), ("bar.7z", "de|p"), ("deep-bar.7z", "dir/y/|"),
                               ("middle-blank.7z", "m /n")):
            shutil.copy(plain, fx.path(name))
            A.rename_items(fx.path(name), "x", new_name)
        # Wine's 8.3 name of LongFileName1.txt is LONG~J3C.TXT (LONGFI~1.TXT on Windows
        # volumes with short names): the second item reaches the first's file.
        A.make_7z_items(fx.path("short-name.7z"), [("LongFileName1.txt", b"first"), ("LONG~J3C.TXT", b"second")])

    def test_each_fails_with_its_cause(self):
        # Catches: "success" for a folder item whose folder could not be made (the result
        # of making it ignored), for a name with characters that Windows refuses, for a
        # middle folder that Wine does not make as named, and for a file that reaches an
        # earlier item's file through its short name (and that file deleted).
        # The line of a folder that cannot be made is "创建目录失败:<path>", which the
        # ANSI code page of the test (1252) shows as the bare path.
        cases = [("what.7z", FOLDER_NOT_MADE, "{dest}\\what?"),
                 ("quote.7z", FOLDER_NOT_MADE, '{dest}\\su"'),
                 ("bar.7z", FOLDER_NOT_MADE, "{dest}\\de|p"),
                 ("deep-bar.7z", FOLDER_NOT_MADE, "{dest}\\dir\\y\\|"),
                 ("middle-blank.7z", FOLDER_NOT_MADE, "{dest}\\m \\n"),
                 ("short-name.7z", HRESULT_NOT_ON_DISK, "NotOnDisk:{dest}\\LONG~J3C.TXT (at {dest}\\LongFileName1.txt)")]
        for archive, code, report in cases:
            with self.subTest(archive=archive):
                dest = self.fx.win(f"out-{archive}")
                proc = unzip_fails_once(self, self.fx.win(archive), dest, code)
                reports = [l for l in proc.stdout.splitlines()
                           if dest in l and not l.startswith(("DirBegin:", "FileBegin:", "FileDone:"))]
                self.assertEqual(reports, [report.format(dest=dest)], proc.stdout)
        kept = winetest.host_path(self.fx.win("out-short-name.7z")) / "LongFileName1.txt"
        self.assertEqual(kept.read_bytes(), b"first")


def short_name(win_folder, name):
    """The 8.3 name that the file system of the test's prefix gives `name` in `win_folder`,
    as `dir /x` shows it (Wine derives it from a hash of the long name)."""
    proc = winetest.wine(["cmd", "/c", "dir", "/x", win_folder], check=True)
    for line in proc.stdout.splitlines():
        if line.rstrip().endswith(" " + name):
            short = line.rstrip()[:-len(name)].split()[-1]
            if "~" in short:
                return short
    raise AssertionError(f"no short name of {name!r} in:\n{proc.stdout}")


class ItemsThatReachAnotherThroughAShortName(unittest.TestCase):
    """Archives of a tree of two folders, "RESOURCES DATA" and a folder named like its 8.3
    short name, packed with 7-Zip: the items of the second reach the first's folder
    through the alias. Each extraction fails with the item named and where it leads, and
    the first folder's file keeps its own bytes."""

    LONG = "RESOURCES DATA"
    FIRST = b"1" * 100

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("alias")
        cls.fx.path(f"probe/{cls.LONG}").mkdir(parents=True)
        cls.short = short_name(cls.fx.win("probe"), cls.LONG)
        variants = {"same-file.7z": {"a.txt": b"2" * 100}, "new-file.7z": {"b.txt": b"2" * 100},
                    "empty-folder.7z": {}}
        for archive, alias_files in variants.items():
            src = cls.fx.path(f"src-{archive}")
            A.make_tree(src, {f"{cls.LONG}/a.txt": cls.FIRST, **{f"{cls.short}/{n}": d for n, d in alias_files.items()}})
            (src / cls.short).mkdir(exist_ok=True)
            A.seven_zip("a", "-t7z", cls.fx.path(archive), cls.LONG, cls.short, cwd=src)

    def test_each_fails_with_the_item_named_and_the_first_file_kept(self):
        # Catches: "success" with the first folder's file deleted and replaced by the
        # alias item's bytes of the same size (the size check passes), with a file written
        # into the other folder, or with a folder item taken as made because its alias
        # exists; and a refusal that comes only after the first file was deleted.
        for archive, name in (("same-file.7z", "a.txt"), ("new-file.7z", "b.txt"), ("empty-folder.7z", "")):
            with self.subTest(archive=archive):
                alias = "/".join(filter(None, (self.short, name)))
                items = A.item_paths(self.fx.path(archive))
                self.assertLess(items.index(self.LONG), items.index(alias), f"the alias comes first: {items}")
                dest = self.fx.win(f"out-{archive}")
                proc = unzip_fails_once(self, self.fx.win(archive), dest, HRESULT_NOT_ON_DISK)
                target = lambda folder: "\\".join(filter(None, (dest, folder, name)))
                self.assertIn(f"NotOnDisk:{target(self.short)} (at {target(self.LONG)})", proc.stdout.splitlines())
                self.assertEqual((winetest.host_path(dest) / self.LONG / "a.txt").read_bytes(), self.FIRST)


class SoundArchivesOf7Zip(unittest.TestCase):
    """Archives that 7-Zip makes with its ordinary switches extract without loss, and
    without anything the archive does not list as an item to write."""

    @classmethod
    def setUpClass(cls):
        cls.fx = Fixtures("sound")
        fx = cls.fx
        A.make_tree(fx.path("case"), {"Docs/a.txt": b"a", "docs/b.txt": b"b"})
        A.seven_zip("a", "-t7z", fx.path("folders-differ-in-case.7z"), "Docs", "docs", cwd=fx.path("case"))
        A.make_differential(fx.path("anti-items.7z"), fx.path("anti"))
        A.make_differential(fx.path("folder-now-a-file.7z"), fx.path("anti-folder"),
                            added={"f4.txt": b"4\n", "d": b"now a file\n"})
        # 7-Zip writes an item with an empty name when a file from standard input is
        # added to an archive whose items have names.
        A.make_7z_items(fx.path("empty-name.7z"), [("f.txt", b"a\n"), ("", b"x\n")])
        # Deseret small and capital long I: NTFS (and Wine) keep names apart whose
        # characters differ outside U+0000-U+FFFF.
        A.make_tree(fx.path("astral"), {"\U00010428.txt": b"small", "\U00010400.txt": b"capital"})
        A.pack(fx.path("outside-bmp.7z"), fx.path("astral"), "-t7z")
        # Names like a device's that Windows does not reserve.
        A.make_tree(fx.path("not-devices"), {"clock$.txt": b"clock\n", "CLOCK$/com0.txt": b"0\n", "lpt0": b"lpt0\n"})
        A.pack(fx.path("device-like-names.7z"), fx.path("not-devices"), "-t7z")

    def test_each_extracts_exactly_its_items(self):
        # Catches: two folder items that differ only in case refused as one target; an
        # item with an empty name refused as an unsafe path; names that differ only in a
        # character outside the Basic Multilingual Plane refused as one target; names like
        # a device's that Windows does not reserve (CLOCK$, COM0, LPT0) refused; anti-items
        # (deletion markers of an update) written as empty files and folders, or taken for
        # targets (a folder's marker clashing with the file that replaced the folder).
        cases = [("folders-differ-in-case.7z", {"Docs/a.txt": b"a", "Docs/b.txt": b"b"}, {"Docs"}),
                 ("anti-items.7z", {"f4.txt": b"4\n"}, set()),
                 ("folder-now-a-file.7z", {"f4.txt": b"4\n", "d": b"now a file\n"}, set()),
                 ("empty-name.7z", {"f.txt": b"a\n", "[Content]": b"x\n"}, set()),
                 ("outside-bmp.7z", {"\U00010428.txt": b"small", "\U00010400.txt": b"capital"}, set()),
                 ("device-like-names.7z", {"clock$.txt": b"clock\n", "CLOCK$/com0.txt": b"0\n", "lpt0": b"lpt0\n"},
                  {"CLOCK$"})]
        for archive, files, folders in cases:
            with self.subTest(archive=archive):
                dest = self.fx.win(f"out-{archive}")
                proc, out = run("unzip", self.fx.win(archive), dest)
                self.assertEqual(out["completed"], ["success"], proc.stdout)
                self.assertEqual(out["result"], ["0x00000000"], proc.stdout)
                dest_host = winetest.host_path(dest)
                self.assertEqual(A.read_tree(dest_host), files)
                self.assertEqual(tree_entries(dest_host), set(files) | folders)


if __name__ == "__main__":
    unittest.main()
