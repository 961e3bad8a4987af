// Resolves the addon's Node-API imports from the host process.
//
// The import library names "node.exe" as the DLL that exports Node-API. The client's host is
// called velmo.exe, so a plain import would fail to load ("Module not found."). The imports
// are delay-loaded instead, and this hook answers the loader's request for node.exe with the
// executable module of the current process, whatever its name. It runs on whichever thread
// first calls a Node-API function (in practice the JavaScript thread, during the module's
// registration) and touches no state of its own.
#include <windows.h>
#include <delayimp.h>
#include <string.h>

namespace {

FARPROC WINAPI LoadFromHost(unsigned notify, PDelayLoadInfo info) {
  if (notify == dliNotePreLoadLibrary && info != nullptr && info->szDll != nullptr &&
      _stricmp(info->szDll, "node.exe") == 0) {
    return reinterpret_cast<FARPROC>(GetModuleHandleW(nullptr));
  }
  return nullptr;
}

}  // namespace

// Declared with C linkage by <delayimp.h>; the delay-load helper reads it.
PfnDliHook __pfnDliNotifyHook2 = LoadFromHost;
