"""Tables of a Windows executable or DLL (PE32 or PE32+), read on the Linux side."""
import struct


class _Image:
    """The file's bytes, its data directories and a way from RVAs to file offsets."""

    def __init__(self, path):
        self.data = data = open(path, "rb").read()
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError(f"{path} is not a PE file")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        self.pe32_plus = struct.unpack_from("<H", data, optional)[0] == 0x20B
        self.directories = optional + (112 if self.pe32_plus else 96)
        table = optional + optional_size
        self.spans = [struct.unpack_from("<8xII4xI", data, table + 40 * i) for i in range(sections)]

    def directory_rva(self, index):
        """The RVA of data directory `index` (0 exports, 1 imports); 0 when there is none."""
        return struct.unpack_from("<I", self.data, self.directories + 8 * index)[0]

    def offset(self, rva):
        for size, address, raw in self.spans:
            if address <= rva < address + max(size, 1):
                return rva - address + raw
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")


def export_name(path):
    """The Name of the file's export directory (the DLL name the linker wrote), or None
    when the file exports nothing."""
    image = _Image(path)
    export_rva = image.directory_rva(0)
    if not export_rva:
        return None
    name_rva = struct.unpack_from("<I", image.data, image.offset(export_rva) + 12)[0]
    return image.text(name_rva)


def imported_functions(path):
    """{(dll name in lower case, function name)} of the file's import table; functions
    imported by ordinal appear as "#<ordinal>"."""
    image = _Image(path)
    data = image.data
    import_rva = image.directory_rva(1)
    thunk_size, ordinal_flag = (8, 1 << 63) if image.pe32_plus else (4, 1 << 31)
    found = set()
    descriptor = image.offset(import_rva) if import_rva else None
    while descriptor is not None:
        lookup, _, _, name_rva, address_table = struct.unpack_from("<IIIII", data, descriptor)
        if name_rva == 0:
            break
        dll = image.text(name_rva).lower()
        thunk = image.offset(lookup or address_table)
        while True:
            entry = struct.unpack_from("<Q" if image.pe32_plus else "<I", data, thunk)[0]
            if entry == 0:
                break
            found.add((dll, f"#{entry & 0xFFFF}" if entry & ordinal_flag else image.text((entry & 0x7FFFFFFF) + 2)))
            thunk += thunk_size
        descriptor += 20
    return found
