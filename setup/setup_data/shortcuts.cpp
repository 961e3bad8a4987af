// The installation's shortcuts, saved through the shell-link object.

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include "base/log/log.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using Microsoft::WRL::ComPtr;
using setup_data::kLogSource;

// COM on the calling thread for the life of the object. A thread that has COM already
// (in either apartment) keeps it: the shell-link object works in both.
class ScopedComInit {
 public:
  ScopedComInit() : result_(CoInitialize(nullptr)) {}
  ~ScopedComInit() {
    if (SUCCEEDED(result_)) CoUninitialize();  // S_OK and S_FALSE both count a use
  }
  ScopedComInit(const ScopedComInit&) = delete;
  ScopedComInit& operator=(const ScopedComInit&) = delete;

  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT result_;
};

struct StartMenuShortcut {
  const wchar_t* shortcut;
  const wchar_t* target;  // also the icon
};

const StartMenuShortcut kStartMenuShortcuts[] = {
    {L"$STARTMENU/Pelaro\\卸载Pelaro.lnk", L"$INSTDIR/uninstall.exe"},
    {L"$STARTMENU/Pelaro\\Pelaro.lnk", L"$INSTDIR/velmo.exe"},
    {L"$STARTMENU/Pelaro.lnk", L"$INSTDIR/velmo.exe"},
};

// Creates a shortcut unless one of its paths names a folder that does not exist here.
bool CreateShortcutIfResolved(const std::wstring& target, const std::wstring& shortcut) {
  if (target.empty() || shortcut.empty()) return false;
  return CSetupData::CreateShortcut(target, shortcut, target);
}

}  // namespace

bool CSetupData::CreateShortcut(const std::wstring& target, const std::wstring& shortcut,
                                const std::wstring& icon) {
  ScopedComInit com;
  if (!com.usable()) return false;

  ComPtr<IShellLinkW> link;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&link)))) {
    return false;
  }
  ComPtr<IPersistFile> file;
  if (FAILED(link.As(&file))) return false;

  link->SetPath(target.c_str());
  const size_t separator = target.rfind(L'\\');
  if (separator != std::wstring::npos)
    link->SetWorkingDirectory(target.substr(0, separator).c_str());
  if (!icon.empty()) link->SetIconLocation(icon.c_str(), 0);
  return SUCCEEDED(file->Save(shortcut.c_str(), TRUE));
}

void CSetupData::CreateLnkList() {
  KIT_LOG(nbase::LV_APP, kLogSource, 452, L"CSetupData::CreateLnkList");

  const std::wstring start_menu_folder = ExpandPathMacros(L"$STARTMENU/Pelaro", 0);
  if (!start_menu_folder.empty()) CreateDirectoryW(start_menu_folder.c_str(), nullptr);
  for (const StartMenuShortcut& entry : kStartMenuShortcuts) {
    CreateShortcutIfResolved(ExpandPathMacros(entry.target, 0), ExpandPathMacros(entry.shortcut, 0));
  }

  // The public desktop first; the user's own only when that cannot be written.
  const std::wstring target = ExpandPathMacros(L"$INSTDIR/velmo.exe", 0);
  const std::wstring public_desktop = GetCommonDesktopDir();
  const bool on_public = !public_desktop.empty() &&
                         CreateShortcutIfResolved(target, public_desktop + L"Pelaro.lnk");
  KIT_LOG(nbase::LV_APP, kLogSource, 459, L"CSetupData::CreateLnkList %d public dir: %ls",
          on_public ? 1 : 0, public_desktop.c_str());
  if (!on_public) {
    const std::wstring user_desktop = GetUserDesktopDir();
    const bool on_user = !user_desktop.empty() &&
                         CreateShortcutIfResolved(target, user_desktop + L"Pelaro.lnk");
    KIT_LOG(nbase::LV_APP, kLogSource, 463, L"CSetupData::CreateLnkList %d cur dir: %ls",
            on_user ? 1 : 0, user_desktop.c_str());
  }
}
