// The 7-Zip engine as the wrapper reaches it: handler creation by format, format
// probing and an archive's item list.
//
// Any thread; RegisterEngineFormats runs its checks once per process (thread-safe).
// Failures are reported through the results only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/sevenzip/archive_format.h"
#include "setup/sevenzip/com_ptr.h"
#include "setup/sevenzip/engine_interfaces.h"

namespace SevenZip {

// Checks, once, that the engine's handlers for cab, 7z, lzma, lzma86 and zip can really
// be created (the engine registers its handlers and codecs from static objects of its
// own; a build that dropped one shows here) and sets up the engine's CRC tables.
// True when all five are there.
bool RegisterEngineFormats();

// The engine's handler class of a format; Unknown and unlisted values give 7z's.
GUID FormatClassId(ArchiveFormat format);

// A new handler for the format with one reference held by the caller; empty when the
// engine cannot create it.
intl::ComPtr<IInArchive> CreateArchiveHandler(ArchiveFormat format);

// Finds the format of the archive file at `path`: the requested format first, then 7z,
// lzma86, lzma, cab, zip. False (format Unknown) when no handler opens it; false with
// the format unchanged when the file cannot be read.
bool ProbeFormat(const std::wstring& path, ArchiveFormat& format);

// The items of the archive file at `path` read with the format's handler: count, paths
// (empty for an item without a text path) and the low 32 bits of each size.
bool ReadItemInfo(const std::wstring& path, ArchiveFormat format, uint32_t& count,
                  std::vector<std::wstring>& paths, std::vector<uint32_t>& sizes);

}  // namespace SevenZip
