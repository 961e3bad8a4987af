// The compatibility assistant's entry of a windowed run: a REG_DWORD value 1 named by the
// running executable's path in HKCU "...\Compatibility Assistant\Persisted", written at
// start and deleted at exit. Nothing happens when that key does not exist (it is never
// created). Main thread.
#pragma once

void SetCompatPersistedFlag();
void ClearCompatPersistedFlag();
