#include "frame/skin_startup.h"

// The window kit (kit/ui) is not linked into the programs yet, so there is no skin to
// start: the archive stays open for it, and the windows that would use it are not built
// either (see OpenStartWindow of each program). This file is where the kit's start-up
// and shut-down go once it is.
void StartKitSkin(const std::wstring& /*resource_root*/) {}
void ShutdownKitSkin() {}
