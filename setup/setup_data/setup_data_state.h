// Process-wide values behind CSetupData. Internal to the setup_data library and its tests.
//
// No lock: see setup_data.h for which thread fills and reads what.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "reg_item.h"

namespace setup_data {

// Source name that this library's log lines carry.
inline constexpr char kLogSource[] = "setup_data.cpp";

// One entry of the old-file list. `guarded_folder` is set on the entry that empties an
// installation's folder: the entry runs only when that folder passes the deletion guard.
struct DeleteFileEntry {
  std::wstring path;
  std::wstring guarded_folder;
};

struct SetupDataState {
  // Path-macro values; empty means "not obtained yet" (rows 3 to 9) or "not set" (1, 2).
  std::wstring inst_dir;
  std::wstring pre_inst_dir;
  std::wstring sys_dir;
  std::wstring program_files_dir;
  std::wstring start_menu_dir;
  std::wstring desktop_dir;  // also "$QUICKLAUNCH/"
  std::wstring personal_dir;
  std::wstring local_app_data_dir;

  std::vector<RegItem> reg_write_list;
  std::vector<RegItem> reg_delete_list;
  std::vector<DeleteFileEntry> delete_file_list;

  HMODULE advapi32 = nullptr;  // loaded on first use, kept for the process
};

SetupDataState& State();

// Whether the all-users switch (/A) of the command line is set.
bool AllUsersModeSet();

// Forgets every value, list and cached folder, as in a new process. Tests only.
void ResetStateForTesting();

}  // namespace setup_data
