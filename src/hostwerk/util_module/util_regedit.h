// UtilRegedit: reads, writes and deletes single registry values for the host script. A root
// is named by a small code (0 HKCR, 2 HKLM, 3 HKU, 4 HKCC, anything else HKCU); keys are
// opened, never created. Key and value names and string data arrive as UTF-8 and go through
// the wide registry functions; a name holding a NUL is refused like an argument that
// cannot be read. Failures show only in the results (and the two console texts of a
// write). Stateless; JavaScript thread.
#ifndef HOSTWERK_UTIL_MODULE_UTIL_REGEDIT_H_
#define HOSTWERK_UTIL_MODULE_UTIL_REGEDIT_H_

#include <napi.h>
#include <windows.h>

#include <cstdint>
#include <string>

namespace VodIdo {

class CUtilRegedit {
 public:
  // Defines "UtilRegedit" and "getUtilRegInstance" on exports.
  static bool InitJsClass(napi_env env, napi_value exports);

  static Napi::Value ReadReg(CUtilRegedit& self, const Napi::CallbackInfo& info);
  static Napi::Value WriteReg(CUtilRegedit& self, const Napi::CallbackInfo& info);
  static Napi::Value DeleteReg(CUtilRegedit& self, const Napi::CallbackInfo& info);

  static HKEY RootKeyFromCode(std::int32_t code);
  // The value as text (UTF-8): a DWORD in decimal, a string up to its NUL, other data up to
  // its first zero byte read in the ANSI code page. False when it cannot be read, is empty
  // or is longer than the read buffer of 260 (bytes, or characters for strings).
  static bool ReadRegValue(HKEY root, const std::wstring& sub_key, const std::wstring& name,
                           bool view_64, std::string* text);
  static bool WriteRegValue(HKEY root, const std::wstring& sub_key, const std::wstring& name,
                            DWORD type, const BYTE* data, DWORD length);
};

}  // namespace VodIdo

#endif  // HOSTWERK_UTIL_MODULE_UTIL_REGEDIT_H_
