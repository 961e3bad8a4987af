// The programs' skin: the zip archive in resource type "ZIP" id 133 of the executable,
// read in place from the resource memory. UI thread.
#pragma once

#include <windows.h>

#include "base/zip/zip_reader.h"

constexpr int kSkinResourceId = 133;

// Opens the skin resource of `module` (closing an archive that is open) when the resource
// exists and is not empty; otherwise leaves things as they are and returns false.
bool OpenSkinArchive(HMODULE module);
void CloseSkinArchive();
// The process-wide reader; open while the skin is loaded.
nbase::ZipReader& SkinArchive();
