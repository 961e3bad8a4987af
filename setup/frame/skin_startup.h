// Starts and stops the UI kit's skin over the programs' skin archive (SkinArchive()).
// UI thread.
#pragma once

#include <string>

// Points the kit at the open skin archive under `resource_root`, reads "global.xml" and
// "gdstrings.ini" there and starts GDI+.
void StartKitSkin(const std::wstring& resource_root);
// Releases the kit's fonts and images and shuts GDI+ down with the token the start-up
// obtained. Every window must be gone.
void ShutdownKitSkin();
