#include "setup/installer/silent/silent_install.h"

#include <windows.h>
#include <shlobj.h>

#include <exception>
#include <string>
#include <utility>

#include "base/log/log.h"
#include "frame/command_line_settings.h"
#include "setup/installer/unzip/payload_resource.h"
#include "setup/installer/unzip/unzip.h"
#include "file_checks.h"
#include "setup_data.h"

namespace {

// The silent install's log lines belong to the setup data model's source.
constexpr char kLogSource[] = "setup_data.cpp";
constexpr DWORD kWaitAfterKillMs = 1000;

// Registers the installation once its files are in place; a failed extraction, or one
// that left no client in the folder, registers nothing.
class CUnzipCallback : public UnZipCallback {
 public:
  explicit CUnzipCallback(std::wstring install_dir) : install_dir_(std::move(install_dir)) {}
  void OnProgressCallback(uint64_t, uint64_t) override {}
  void OnCompletedCallback(const std::wstring& result) override {
    if (result != L"success") return;
    if (!CSetupData::HoldsClientExe(install_dir_)) {
      KIT_LOG(nbase::LV_APP, kLogSource, 676, L"install failed 启动exe程序不存在");
      return;
    }
    succeeded_ = true;
    CSetupData::CreateLnkList();
    const unsigned count = CSetupData::BuildWriteRegList();
    RegItem item;
    for (unsigned i = 0; i < count; ++i)
      if (CSetupData::GetRegWriteItem(i, &item)) CSetupData::ApplyRegItem(item);
  }
  bool succeeded() const { return succeeded_; }

 private:
  const std::wstring install_dir_;
  bool succeeded_ = false;
};

void ApplyDeleteRegList() {
  KIT_LOG(nbase::LV_APP, kLogSource, 670, L"DeleteRegList begin");
  const unsigned count = CSetupData::BuildDeleteRegList();
  RegItem item;
  for (unsigned i = 0; i < count; ++i)
    if (CSetupData::GetRegDeleteItem(i, &item)) CSetupData::ApplyRegItem(item);
}

void DeleteOldFiles() {
  const unsigned count = CSetupData::BuildDeleteFileList();
  for (unsigned i = 0; i < count; ++i) CSetupData::DeleteFileListEntry(i);
}

int Install() {
  const std::wstring chosen =
      CommandLineInstallDir.empty() ? CSetupData::GetDefaultInstallDir() : CommandLineInstallDir;
  if (chosen.empty()) {
    KIT_LOG(nbase::LV_APP, kLogSource, 647, L"new_setup_path: %ls", CommandLineInstallDir.c_str());
    return kSilentInstallNoFolder;
  }
  CSetupData::ResolveInstallDir(chosen);
  KIT_LOG(nbase::LV_APP, kLogSource, 647, L"new_setup_path: %ls", CommandLineInstallDir.c_str());
  const std::wstring install_dir = CSetupData::NormalizeDirPath(CSetupData::GetInstDirValue());

  // An installer without a payload could only destroy the installed client: nothing is
  // created, ended or deleted for it.
  const void* payload = nullptr;
  DWORD size = 0;
  if (!FindPayloadResource(&payload, &size)) return kSilentInstallNoPayload;

  if (!IsExistingFolder(install_dir)) {
    SHCreateDirectoryExW(nullptr, install_dir.c_str(), nullptr);
    KIT_LOG(nbase::LV_APP, kLogSource, 652, L"create dir %ls : %d", install_dir.c_str(),
            static_cast<int>(GetLastError()));
    // Nothing may be ended or deleted for an install that cannot take place.
    if (!IsExistingFolder(install_dir)) return kSilentInstallNoFolder;
  }

  for (int attempt = 0; attempt < 3; ++attempt) {
    CSetupData::KillClientProcesses();
    Sleep(kWaitAfterKillMs);
  }
  if (CSetupData::IsClientRunning()) {
    // "杀进程 失败 %d", a narrow text in the GBK code page.
    KIT_LOG_A(nbase::LV_APP, kLogSource, 664, "\xc9\xb1\xbd\xf8\xb3\xcc \xca\xa7\xb0\xdc %d",
              static_cast<int>(GetLastError()));
    return kSilentInstallClientRunning;
  }

  ApplyDeleteRegList();
  DeleteOldFiles();

  CUnzipCallback callback(install_dir);
  UnZip unzip;
  unzip.ExtractFromMemory(payload, size, install_dir, &callback);
  return callback.succeeded() ? kSilentInstallOk : kSilentInstallExtractFailed;
}

}  // namespace

int RunSilentInstall() {
  try {
    return Install();
  } catch (const std::exception&) {
    return kSilentInstallUnexpected;
  }
}
