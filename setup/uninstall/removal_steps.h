// The removal's steps, without the window: the install folder's contents (progress 0-90)
// and the installer's old-file list with the shortcuts (90-100) on the worker thread, and
// the installation's registry keys on the UI thread. CUninstallForm runs them and shows
// their progress.
//
// The install folder is the folder of the velmo.exe that the App Paths entry names. Any
// program of the user can change that entry, so the folder is emptied only when the setup
// data model's deletion guard allows it (an existing folder, not a link, not a root or
// system or profile folder, directly holding velmo.exe or uninstall.exe); otherwise both
// file stages are skipped and logged, and the registry step still follows.
//
// Failures to delete are skipped silently: the entry still counts for the progress.
// Links (junctions, symbolic links) inside the folder are removed as links, never entered.
#pragma once

#include <functional>
#include <string>
#include <vector>

// One item of the removal list, in removal order (a folder after everything inside it).
struct RemovalEntry {
  std::wstring path;  // a folder's path ends with "\"
  bool is_folder;
};

// Appends the entries of the tree under `folder` (which ends with "\"): every file, each
// sub-folder's entries followed by the sub-folder itself, and at the end `folder` itself.
// A folder that cannot be searched adds nothing, not even itself. Prints each name (files
// with their size) to standard output.
void ListFolderForRemoval(const std::wstring& folder, std::vector<RemovalEntry>* list);

// The two file stages (thread 2). `report_progress` receives 90 * k / n after the k-th of n
// removal entries and 90 + 10 * i / m after the i-th of m old-file entries (0 included);
// it is not called when the folder is missing or refused.
void RemoveInstalledFiles(const std::function<void(int)>& report_progress);

// Deletes the App Paths key, the uninstall entry and the "velmo" protocol key (thread 1).
void DeleteRegList();
