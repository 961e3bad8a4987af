// The shell's known folders, looked up late: SHGetKnownFolderPath exists from Windows
// version 6 on only, and a program that imported it would not even load on older systems.
// Every known-folder lookup of the programs goes through here. Any thread.
#pragma once

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace setup_data {

// Whether the system offers known folders at all (Windows version 6 and later).
bool HasKnownFolders();

// The known folder `id` as the shell reports it (without a trailing "\"), with `flags` as
// for SHGetKnownFolderPath (KF_FLAG_CREATE creates it when missing); "" when the system has
// no known folders or cannot give this one.
std::wstring KnownFolderPath(REFKNOWNFOLDERID id, DWORD flags);

}  // namespace setup_data
