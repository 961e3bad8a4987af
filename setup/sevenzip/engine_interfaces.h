// The 7-Zip engine's COM interfaces, property ids and handler entry point, as the
// wrapper uses them. Include this rather than the engine's headers one by one.
#pragma once

// The engine's headers expect the COM parts of <windows.h> (which WIN32_LEAN_AND_MEAN
// leaves out): PROPVARIANT, BSTR, IUnknown.
#include <windows.h>
#include <ole2.h>
#include <oleauto.h>
#include <propidl.h>

#include "CPP/Common/MyWindows.h"
#include "CPP/7zip/Archive/IArchive.h"
#include "CPP/7zip/ICoder.h"
#include "CPP/7zip/IPassword.h"
#include "CPP/7zip/IStream.h"
#include "CPP/7zip/PropID.h"

// The engine's factory of handlers and codecs (compiled into sevenzip_engine).
extern "C" HRESULT WINAPI CreateObject(const GUID* class_id, const GUID* interface_id,
                                       void** object);
