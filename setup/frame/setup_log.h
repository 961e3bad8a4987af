// The programs' log set-up: trims the log file and points the kit logger at it.
// Main thread, at start-up, before other threads log.
#pragma once

#include <string>

// Trims `log_file_path` (see nbase::Log_Impl::TrimLogFile) and configures the kit logger:
// the file's folder, the prefix "vuz_oruzu_zad", a file name without date, level 5.
void ConfigureLog(const std::wstring& log_file_path);
