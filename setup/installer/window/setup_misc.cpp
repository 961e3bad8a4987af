#include "window/setup_misc.h"

#include <shlobj.h>

#include <algorithm>
#include <utility>

#include "base/callback/weak_callback.h"
#include "base/log/log.h"
#include "base/thread/thread_registry.h"
#include "frame/setup_threads.h"
#include "setup_data.h"

namespace {

constexpr char kLogSource[] = "setup_misc.cpp";
const wchar_t kInstallFailedTip[] = L"程序安装失败！";

bool Closing() { return MainWindowClosing.load(); }

// i * share / count in double precision, truncated (count > 0).
int ShareOf(unsigned i, unsigned count, int share) {
  return static_cast<int>(static_cast<double>(i) * share / count);
}

}  // namespace

InstallProgress& SharedInstallProgress() {
  static InstallProgress progress;
  return progress;
}

InstallSteps::InstallSteps(InstallStepsHost* host, std::weak_ptr<void> host_alive, InstallProgress& progress,
                           PayloadSource payload)
    : host_(host), host_alive_(std::move(host_alive)), progress_(progress), payload_(std::move(payload)) {}

void InstallSteps::PostStep(void (InstallSteps::*step)()) {
  std::shared_ptr<InstallSteps> self = shared_from_this();
  nbase::ThreadRegistry::PostTaskToThread(kThreadMisc, nbase::WeakCallback<std::function<void()>>(
                                                           host_alive_, [self, step] { ((*self).*step)(); }));
}

void InstallSteps::PostToHost(std::function<void(InstallStepsHost*)> call) {
  InstallStepsHost* host = host_;
  nbase::ThreadRegistry::PostTaskToThread(
      kThreadUI, nbase::WeakCallback<std::function<void()>>(host_alive_, [host, call] { call(host); }));
}

void InstallSteps::StartWorkerSteps() { PostStep(&InstallSteps::DelFile); }

bool InstallSteps::CheckPayload() {
  const void* data = nullptr;
  DWORD size = 0;
  if (payload_ && payload_(&data, &size)) return true;
  KIT_LOG(nbase::LV_APP, kLogSource, 61, L"install failed: no payload");
  PostToHost([](InstallStepsHost* host) { host->ShowExtractFailure(kInstallFailedTip); });
  return false;
}

void InstallSteps::DeleteRegList() {
  KIT_LOG(nbase::LV_APP, kLogSource, 365, L"DeleteRegList begin");
  const unsigned count = CSetupData::BuildDeleteRegList();
  RegItem item;
  for (unsigned i = 0; i < count && !Closing(); ++i) {
    if (CSetupData::GetRegDeleteItem(i, &item)) CSetupData::ApplyRegItem(item);
  }
  KIT_LOG(nbase::LV_APP, kLogSource, 372, L"DeleteRegList end");
}

void InstallSteps::DelFile() {
  KIT_LOG(nbase::LV_APP, kLogSource, 13, L"DelFile begin");
  const unsigned count = CSetupData::BuildDeleteFileList();
  for (unsigned i = 0; i < count; ++i) {
    if (Closing()) return;
    CSetupData::DeleteFileListEntry(i);
    UpdateProgress(ShareOf(i, count, 10));
  }
  if (Closing()) return;
  progress_.base = 10;
  KIT_LOG(nbase::LV_APP, kLogSource, 23, L"DelFile end");
  PostStep(&InstallSteps::BeginUnzip);
}

void InstallSteps::BeginUnzip() {
  KIT_LOG(nbase::LV_APP, kLogSource, 59, L"BeginUnzip");
  const void* data = nullptr;
  DWORD size = 0;
  if (!payload_ || !payload_(&data, &size)) {
    data = nullptr;
    size = 0;  // an empty archive: the extraction reports its failure like any other
  }
  // The extraction itself is not interrupted; its reports test MainWindowClosing.
  UnZip unzip;
  unzip.ExtractFromMemory(data, size, CSetupData::GetInstDirValue(), this);
}

int InstallSteps::ExtractionShare(uint64_t done, uint64_t total) {
  if (total == 0) return 0;  // an archive without data: nothing to show yet
  const double share = static_cast<double>(done) * 80 / static_cast<double>(total);
  return static_cast<int>(std::min(share, 80.0));
}

void InstallSteps::OnProgressCallback(uint64_t done, uint64_t total) { UpdateProgress(ExtractionShare(done, total)); }

void InstallSteps::OnCompletedCallback(const std::wstring& result) {
  KIT_LOG(nbase::LV_APP, kLogSource, 36, L"unzip OnCompletedCallback %ls", result.c_str());
  int code = -1;
  std::wstring tip = kInstallFailedTip;
  if (result == L"success") {
    if (!CSetupData::HoldsClientExe(CSetupData::GetInstDirValue())) {
      KIT_LOG(nbase::LV_APP, kLogSource, 45, L"install failed 启动exe程序不存在");
    } else {
      code = 0;
      tip.clear();
    }
  } else {
    KIT_LOG(nbase::LV_APP, kLogSource, 52, L"install failed %d", static_cast<int>(GetLastError()));
  }
  EndUnzip(code, tip);
}

void InstallSteps::EndUnzip(int result, const std::wstring& tip) {
  KIT_LOG(nbase::LV_APP, kLogSource, 324, L"EndUnzip tip:%ls, res %d", tip.c_str(), result);
  if (Closing()) return;
  if (result != 0) {
    PostToHost([tip](InstallStepsHost* host) { host->ShowExtractFailure(tip); });
    return;
  }
  progress_.base = 90;
  PostStep(&InstallSteps::CreateLink);
}

void InstallSteps::CreateLink() {
  if (Closing()) return;
  KIT_LOG(nbase::LV_APP, kLogSource, 349, L"CreateLink begin");
  CSetupData::CreateLnkList();
  UpdateProgress(5);
  SHChangeNotify(SHCNE_ASSOCCHANGED, 0, nullptr, nullptr);
  KIT_LOG(nbase::LV_APP, kLogSource, 353, L"CreateLink end");
  progress_.base = 95;
  PostStep(&InstallSteps::WriteRegList);
}

void InstallSteps::WriteRegList() {
  if (Closing()) return;
  KIT_LOG(nbase::LV_APP, kLogSource, 381, L"WriteRegList begin");
  const unsigned count = CSetupData::BuildWriteRegList();
  RegItem item;
  for (unsigned i = 0; i < count && !Closing(); ++i) {
    if (CSetupData::GetRegWriteItem(i, &item)) CSetupData::ApplyRegItem(item);
    UpdateProgress(ShareOf(i, count, 5));
  }
  UpdateProgress(5);
  progress_.base = 100;
  KIT_LOG(nbase::LV_APP, kLogSource, 390, L"WriteRegList end");
  PostToHost([](InstallStepsHost* host) { host->OnInstallFinished(std::wstring(), 0); });
}

void InstallSteps::UpdateProgress(int value) {
  if (Closing()) return;
  const int shown = progress_.base + value;
  // The exchange both records the value and tells whether it differs from the last one,
  // so two threads never post the same value twice in a row.
  if (progress_.last_posted.exchange(shown) == shown) return;
  PostToHost([shown](InstallStepsHost* host) { host->SetProgress(static_cast<uint32_t>(shown)); });
}
