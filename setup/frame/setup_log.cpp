#include "frame/setup_log.h"

#include "base/log/log.h"

void ConfigureLog(const std::wstring& log_file_path) {
  auto* log = nbase::Log_Impl::GetInstance();
  log->TrimLogFile(log_file_path);
  const size_t slash = log_file_path.find_last_of(L"\\/");
  log->SetLogDir(slash == std::wstring::npos ? std::wstring() : log_file_path.substr(0, slash));
  log->SetLogFilePrefix(L"vuz_oruzu_zad");
  log->AddFlags(nbase::Log_Impl::kFlagNoDateInName);
  log->SetLogLevel(nbase::LV_APP);
}
