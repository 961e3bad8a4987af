"""The import table of a Windows executable (PE32 or PE32+), read on the Linux side."""
import struct


def imported_functions(path):
    """{(dll name in lower case, function name)} of the file's import table; functions
    imported by ordinal appear as "#<ordinal>"."""
    data = open(path, "rb").read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        raise ValueError(f"{path} is not a PE file")
    sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    optional = pe + 24
    pe32_plus = struct.unpack_from("<H", data, optional)[0] == 0x20B
    directories = optional + (112 if pe32_plus else 96)
    import_rva = struct.unpack_from("<I", data, directories + 8)[0]
    table = optional + optional_size
    spans = [struct.unpack_from("<8xII4xI", data, table + 40 * i) for i in range(sections)]

    def offset(rva):
        for size, address, raw in spans:
            if address <= rva < address + max(size, 1):
                return rva - address + raw
        raise ValueError(f"RVA {rva:#x} lies in no section")

    def text(rva):
        start = offset(rva)
        return data[start:data.index(b"\0", start)].decode("ascii")

    thunk_size, ordinal_flag = (8, 1 << 63) if pe32_plus else (4, 1 << 31)
    found = set()
    descriptor = offset(import_rva) if import_rva else None
    while descriptor is not None:
        lookup, _, _, name_rva, address_table = struct.unpack_from("<IIIII", data, descriptor)
        if name_rva == 0:
            break
        dll = text(name_rva).lower()
        thunk = offset(lookup or address_table)
        while True:
            entry = struct.unpack_from("<Q" if pe32_plus else "<I", data, thunk)[0]
            if entry == 0:
                break
            found.add((dll, f"#{entry & 0xFFFF}" if entry & ordinal_flag else text((entry & 0x7FFFFFFF) + 2)))
            thunk += thunk_size
        descriptor += 20
    return found
