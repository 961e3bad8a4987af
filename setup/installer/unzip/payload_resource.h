// The installer's payload: the 7z archive in the executable's resources (type "ZIP",
// id 132), read in place. Any thread.
#pragma once

#include <windows.h>

// The payload's bytes (valid for the life of the process); false when the executable
// carries none.
bool FindPayloadResource(const void** data, DWORD* size);
