"""Archive builders for the extraction tests: every fixture is made at test time.

7z and zip archives come from Debian's 7-Zip (`7zz`, or `7z` where that is the name);
cab, lzma and lzma86 files and hand-made 7z archives (an unknown method, no items) are
written here byte by byte, so each test can also make the damaged variants it needs.
"""
import lzma
import os
import shutil
import struct
import subprocess
import zlib
from pathlib import Path


def seven_zip_command():
    for name in ("7zz", "7z"):
        path = shutil.which(name)
        if path:
            return path
    raise RuntimeError("no 7-Zip command (install Debian's 7zip package)")


def pack(archive, folder, *switches):
    """Packs the contents of `folder` into `archive` with 7-Zip's command."""
    archive = Path(archive)
    if archive.exists():
        archive.unlink()
    subprocess.run([seven_zip_command(), "a", *switches, str(archive.resolve()), "."],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    return archive


def seven_zip(*args, cwd=None):
    """Runs 7-Zip's command as it stands (archives that `pack` cannot describe)."""
    subprocess.run([seven_zip_command(), *map(str, args)], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL)


def make_differential(archive, work, added=None):
    """A differential archive as 7-Zip's update switches make one: f1.txt, f2.txt and
    d/f3.txt packed into a base archive, then f2.txt and the folder d deleted, the files
    `added` ({name: bytes}; by default f4.txt, "4\\n") written, and
    `7zz u base.7z -u- -up0q3x2z0!<archive> .`. It holds three anti-items (deletion
    markers: f2.txt, d, d/f3.txt) and the added files."""
    archive, work = Path(archive).resolve(), Path(work)
    src = make_tree(work / "src", {"f1.txt": b"1\n", "f2.txt": b"2\n", "d/f3.txt": b"3\n"})
    base = pack(work / "base.7z", src, "-t7z")
    (src / "f2.txt").unlink()
    shutil.rmtree(src / "d")
    make_tree(src, {"f4.txt": b"4\n"} if added is None else added)
    if archive.exists():
        archive.unlink()
    seven_zip("u", base.resolve(), "-u-", f"-up0q3x2z0!{archive}", ".", cwd=src)
    return archive


def item_paths(archive):
    """The paths of an archive's items in the archive's order, with "/" (7-Zip's listing)."""
    out = subprocess.run([seven_zip_command(), "l", "-slt", "-ba", str(archive)], check=True,
                         stdout=subprocess.PIPE).stdout.decode("utf-8")
    return [line[len("Path = "):].replace("\\", "/") for line in out.splitlines() if line.startswith("Path = ")]


def rename_items(archive, *pairs):
    """Renames items inside an archive, to any name at all (7-Zip's `rn` command)."""
    subprocess.run([seven_zip_command(), "rn", str(archive), *pairs], check=True,
                   stdout=subprocess.DEVNULL)


def pe_like(size, seed):
    """Bytes that look like x86 code: an MZ/PE header and many E8/E9 call sites, the
    data on which the BCJ filters act."""
    rnd = _Random(seed)
    out = bytearray(b"MZ" + b"\x90" * 58 + struct.pack("<I", 64) + b"PE\0\0")
    while len(out) < size:
        out += bytes([0xE8]) + struct.pack("<i", rnd.next() % 65536 - 32768)
        out += bytes(rnd.next() % 256 for _ in range(rnd.next() % 12))
    return bytes(out[:size])


class _Random:
    """A small deterministic generator (fixtures are the same on every run)."""

    def __init__(self, seed):
        self.state = seed * 2654435761 % 2**32 or 1

    def next(self):
        self.state ^= (self.state << 13) & 0xFFFFFFFF
        self.state ^= self.state >> 17
        self.state ^= (self.state << 5) & 0xFFFFFFFF
        return self.state


def random_bytes(size, seed):
    rnd = _Random(seed)
    return b"".join(struct.pack("<I", rnd.next()) for _ in range((size + 3) // 4))[:size]


def make_tree(folder, files, mtime=None):
    """Writes {relative path: bytes} under folder (separators "/"). With mtime (seconds
    since 1970), every file and folder written gets that time, so that an archive of the
    tree is the same bytes on every run."""
    folder = Path(folder)
    for rel, data in files.items():
        path = folder / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
    if mtime is not None:
        for path in folder.rglob("*"):
            os.utime(path, (mtime, mtime))
    return folder


def read_tree(folder):
    """{relative path with "/": bytes} of every file under folder."""
    folder = Path(folder)
    return {p.relative_to(folder).as_posix(): p.read_bytes()
            for p in sorted(folder.rglob("*")) if p.is_file()}


# --- cab (MSZIP) ---------------------------------------------------------------------

def make_cab(path, files):
    """A one-folder cabinet compressed with MSZIP; `files` is {name: bytes}."""
    names = list(files)
    blob = b"".join(files[n] for n in names)
    blocks = []
    for start in range(0, len(blob), 32768):
        chunk = blob[start:start + 32768]
        deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
        data = b"CK" + deflate.compress(chunk) + deflate.flush()
        blocks.append(struct.pack("<IHH", 0, len(data), len(chunk)) + data)
    file_entries = b""
    offset = 0
    for name in names:
        encoded = name.replace("/", "\\").encode("ascii") + b"\0"
        file_entries += struct.pack("<IIHHHH", len(files[name]), offset, 0, 0x5A21, 0x6000, 0x20)
        file_entries += encoded
        offset += len(files[name])
    header_size, folder_size = 36, 8
    files_offset = header_size + folder_size
    data_offset = files_offset + len(file_entries)
    total = data_offset + sum(len(b) for b in blocks)
    header = b"MSCF" + struct.pack("<IIIIIBBHHHHH", 0, total, 0, files_offset, 0, 3, 1, 1,
                                   len(names), 0, 0x1234, 0)
    folder = struct.pack("<IHH", data_offset, len(blocks), 1)
    Path(path).write_bytes(header + folder + file_entries + b"".join(blocks))
    return Path(path)


# --- lzma and lzma86 -----------------------------------------------------------------

def make_lzma(path, data):
    Path(path).write_bytes(lzma.compress(data, format=lzma.FORMAT_ALONE))
    return Path(path)


def make_lzma86(path, data):
    """7-Zip's lzma86 layout: a filter byte (1: x86 BCJ), the 5 LZMA property bytes, the
    unpacked size (8 bytes), then the LZMA stream of the BCJ-filtered data."""
    props = {"id": lzma.FILTER_LZMA1, "dict_size": 1 << 20, "lc": 3, "lp": 0, "pb": 2}
    raw = lzma.compress(data, format=lzma.FORMAT_RAW,
                        filters=[{"id": lzma.FILTER_X86}, props])
    prop_byte = (props["pb"] * 5 + props["lp"]) * 9 + props["lc"]
    header = bytes([1, prop_byte]) + struct.pack("<I", props["dict_size"]) + struct.pack("<Q", 2**64 - 1)
    Path(path).write_bytes(header + raw)
    return Path(path)


# --- hand-made 7z --------------------------------------------------------------------

SIGNATURE = b"7z\xbc\xaf\x27\x1c\x00\x04"


def _number(value):
    """7z's variable-length number (first byte's high bits say how many bytes follow)."""
    for extra in range(9):
        if extra < 8 and value < (1 << (7 * (extra + 1))):
            high = value >> (8 * extra)
            first = (0xFF00 >> extra) & 0xFF | high
            return bytes([first & 0xFF]) + value.to_bytes(8, "little")[:extra]
    return b"\xff" + value.to_bytes(8, "little")


def make_7z_stored(path, files, method=b"\x00"):
    """A 7z archive with one folder per file and the coder `method` (its raw bytes are the
    data): b"\\x00" is 7-Zip's Copy; any id the engine lacks makes an unsupported method."""
    return make_7z_items(path, list(files.items()), method=method)


def make_7z_items(path, items, method=b"\x00", names=True, names_tail=b"", filler=b""):
    """A 7z archive written item by item, with the header as given, so that it can hold
    what 7-Zip itself never writes: `items` is a list of (name, bytes), or (name, None)
    for a folder, names repeated at will; each file is a folder of the coder `method`
    over its raw bytes. names=False leaves every item without a name; `names_tail`
    follows the names inside their property and `filler` is a padding property's
    content (7-Zip reads either, when not empty or zero, as a "Headers Error")."""
    files = [(n, d) for n, d in items if d is not None]
    packed = b"".join(d for _, d in files)
    h = bytearray(b"\x01")                           # Header
    if files:
        h += b"\x04"                                 # MainStreamsInfo
        h += b"\x06" + _number(0) + _number(len(files))  # PackInfo: pos, count
        h += b"\x09" + b"".join(_number(len(d)) for _, d in files) + b"\x00"
        h += b"\x07\x0b" + _number(len(files)) + b"\x00"  # UnpackInfo, Folder, not external
        for _ in files:
            h += _number(1) + bytes([len(method)]) + method
        h += b"\x0c" + b"".join(_number(len(d)) for _, d in files)
        h += b"\x0a\x01" + b"".join(struct.pack("<I", zlib.crc32(d)) for _, d in files)
        h += b"\x00\x00"                            # end UnpackInfo, end StreamsInfo
    h += b"\x05" + _number(len(items))              # FilesInfo
    if len(files) != len(items):                     # folders: empty streams
        bits = bytearray((len(items) + 7) // 8)
        for i, (_, d) in enumerate(items):
            if d is None:
                bits[i // 8] |= 0x80 >> (i % 8)
        h += b"\x0e" + _number(len(bits)) + bytes(bits)
    if names:
        name_bytes = b"\x00" + b"".join(n.encode("utf-16-le") + b"\0\0" for n, _ in items) + names_tail
        h += b"\x11" + _number(len(name_bytes)) + name_bytes
    if filler:
        h += b"\x19" + _number(len(filler)) + filler
    h += b"\x00\x00"                                # end FilesInfo, end Header
    Path(path).write_bytes(with_start_header(packed, bytes(h)))
    return Path(path)


def with_start_header(packed, header):
    """A whole 7z archive from its packed data and its (plain) header, both CRCs right."""
    start = struct.pack("<QQI", len(packed), len(header), zlib.crc32(header))
    return SIGNATURE + struct.pack("<I", zlib.crc32(start)) + start + packed + header


def make_7z_lzma2_block(path, files, after_end=b""):
    """A solid 7z archive of `files` ({name: bytes}) in one LZMA2 block; `after_end`
    lies inside the block's packed data after the LZMA2 end mark (7-Zip reports the
    block, not its items, as damaged)."""
    names = list(files)
    data = b"".join(files[n] for n in names)
    packed = lzma.compress(data, format=lzma.FORMAT_RAW,
                           filters=[{"id": lzma.FILTER_LZMA2, "dict_size": 1 << 16}]) + after_end
    h = bytearray(b"\x01\x04")
    h += b"\x06" + _number(0) + _number(1) + b"\x09" + _number(len(packed)) + b"\x00"
    h += b"\x07\x0b" + _number(1) + b"\x00"
    h += _number(1) + b"\x21\x21" + _number(1) + bytes([8])  # LZMA2, dictionary 64 KiB
    h += b"\x0c" + _number(len(data))
    h += b"\x00"                                    # end UnpackInfo
    h += b"\x08\x0d" + _number(len(names))          # SubStreamsInfo: streams in the block
    h += b"\x09" + b"".join(_number(len(files[n])) for n in names[:-1])
    h += b"\x0a\x01" + b"".join(struct.pack("<I", zlib.crc32(files[n])) for n in names)
    h += b"\x00\x00"                                # end SubStreamsInfo, end StreamsInfo
    h += b"\x05" + _number(len(names))
    name_bytes = b"\x00" + b"".join(n.encode("utf-16-le") + b"\0\0" for n in names)
    h += b"\x11" + _number(len(name_bytes)) + name_bytes
    h += b"\x00\x00"
    Path(path).write_bytes(with_start_header(packed, bytes(h)))
    return Path(path)


def make_7z_empty(path):
    """A 7z archive without any item (a start header that points to no header)."""
    start = bytes(20)
    Path(path).write_bytes(SIGNATURE + struct.pack("<I", zlib.crc32(start)) + start)
    return Path(path)


def header_offset(archive_bytes):
    """Offset of the (last) header of a 7z archive."""
    next_offset, = struct.unpack_from("<Q", archive_bytes, 12)
    return 32 + next_offset
