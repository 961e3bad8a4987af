// The setup data model shared by the installer and the uninstaller: where the client goes,
// what is deleted before an install and by a removal, what is written to and deleted from
// the registry, which shortcuts exist, and how the client is ended and started.
//
// CSetupData has no objects: every operation is static and works on process-wide values
// (the path-macro folders, the install folder, the registry lists and the old-file list).
// Those values carry no lock. The programs fill and read them from one thread at a time:
// the install folder is fixed before the first worker step is posted, and the lists are
// built and applied by the step that uses them (see the callers).
//
// Paths are templates that may start with a path macro ("$INSTDIR/", "$STARTMENU/", ...):
// mode 0 of ExpandPathMacros expands a leading macro, mode 1 every "$INSTDIR/"; both then
// turn "/" into "\". A shell folder that cannot be obtained expands to an empty text, and
// every operation here skips an entry whose path came out empty, so a missing folder never
// turns into the root of the current drive or a path relative to the current folder.
//
// Failures are reported only through results and log lines; nothing here shows a window
// or throws.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "reg_item.h"

class CSetupData {
 public:
  CSetupData() = delete;

  // ---- Path macros and folder resolvers (path_macros.cpp) --------------------------------

  // mode 0: expands the macro that starts `text` (case-sensitive), or returns `text`
  // unchanged when none does; mode 1 (any other value): replaces every "$INSTDIR/" and no
  // other macro. Then every "/" of the result becomes "\". Returns "" when the leading macro
  // names a shell folder that cannot be obtained.
  static std::wstring ExpandPathMacros(const std::wstring& text, int mode);

  // Values of "$SYSDIR/", "$PROGRAMFILES/", "$STARTMENU/", "$DESKTOP/" (also "$QUICKLAUNCH/"),
  // "$PERSONAL/" (each ending in "/") and "$LOCALAPPDATA/" (ending in "\"). Obtained from the
  // shell on first use and kept for the process; "$STARTMENU/" and "$DESKTOP/" name the
  // all-users folders when AllUsersMode is set at that moment. "" when the shell has no
  // usable folder (then the next use asks again).
  static std::wstring ResolveSysDir();
  static std::wstring ResolveProgramFilesDir();
  static std::wstring ResolveStartMenuDir();
  static std::wstring ResolveDesktopDir();
  static std::wstring ResolvePersonalDir();
  static std::wstring ResolveLocalAppDataDir();

  // The public and the user's own desktop folder followed by "\", asked anew on every call
  // whatever AllUsersMode says; "" when the shell has no usable folder.
  static std::wstring GetCommonDesktopDir();
  static std::wstring GetUserDesktopDir();

  // Every "/" turned into "\", then runs of "\" collapsed to one ("" stays "").
  static std::wstring NormalizeSlashes(const std::wstring& path);
  // `path` with "\" separators and exactly one trailing "\" ("" stays "").
  static std::wstring NormalizeDirPath(const std::wstring& path);

  // ---- Install folder (install_dir.cpp) --------------------------------------------------

  // A copy of the install folder ("$INSTDIR/"), "" until ResolveInstallDir has run.
  static std::wstring GetInstDirValue();
  // Whether `folder` (ending in "\") holds the client's executable as a file: what makes
  // an extracted payload an installation.
  static bool HoldsClientExe(const std::wstring& folder);
  // The folder of an earlier installation ("$PREINSTDIR/"): the folder part of the App Paths
  // value of velmo.exe, read on first use and kept once found; "" when there is none.
  static std::wstring GetInstallDir();
  // The earlier installation's folder, else "<local application data>\corvane\velmo\"
  // ("" when the local application-data folder cannot be obtained).
  static std::wstring GetDefaultInstallDir();
  // Fixes the install folder from the chosen `path`: normalised, trimmed, and with a "velmo"
  // sub-folder unless the path names one already. Does not create it. A path of nothing but
  // blanks and separators leaves the install folder empty (callers then have no folder).
  static void ResolveInstallDir(const std::wstring& path);
  // The text of one registry value of "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER" (at most
  // 260 characters); "" for any other root, a missing key or value, or longer data.
  static std::wstring ReadRegString(const std::wstring& root_name, const std::wstring& sub_key,
                                    const std::wstring& value_name);

  // ---- Registry lists (reg_list.cpp) -----------------------------------------------------

  // Writes (REG_SZ) or deletes one value under a key the caller opened.
  static bool ApplyRegValue(const RegValue& value, HKEY key, int delete_flag);
  // Applies one record: its values in order under the opened or created key, or, for a
  // delete record without values, the whole key with its sub-keys.
  static bool ApplyRegItem(RegItem item);
  // Queues the deletion of value `value_name` (mode-1 expanded) of a key, or of the whole key
  // when `value_name` is empty. Joins an earlier record of the same key that deletes values;
  // dropped when the key is already queued for deletion as a whole.
  static void AddRegDeleteItem(const std::wstring& root_name, const std::wstring& sub_key,
                               const std::wstring& value_name);
  // Queues a value to write: data expanded in mode 1, name in mode 0; joins the first record
  // of the same key.
  static void AddRegWriteItem(const std::wstring& root_name, const std::wstring& sub_key,
                              const std::wstring& data, const std::wstring& value_name);
  // Queues the deletion of the old client's autorun value (HKCU ...\Run, "cvim").
  static void QueueOldAutorunRemoval();
  // Fill the lists with the installation's entries unless they hold a record already;
  // return the number of records.
  static unsigned BuildDeleteRegList();
  static unsigned BuildWriteRegList();
  // Copy record `index` of a list into `item`; false when the index is past the end.
  static bool GetRegDeleteItem(size_t index, RegItem* item);
  static bool GetRegWriteItem(size_t index, RegItem* item);

  // ---- Shortcuts (shortcuts.cpp) ---------------------------------------------------------

  // Creates or replaces one shortcut file pointing at `target`, with the target's folder as
  // working folder and `icon` (when not empty) as icon. Works whether or not the calling
  // thread has initialised COM already. True when the file was saved.
  static bool CreateShortcut(const std::wstring& target, const std::wstring& shortcut,
                             const std::wstring& icon);
  // The installation's shortcuts: the Start-menu folder "Pelaro" with the client and the
  // uninstaller, a Start-menu shortcut, and one desktop shortcut (public desktop first).
  static void CreateLnkList();

  // ---- Old files (old_files.cpp) ---------------------------------------------------------

  // Search patterns of an installation's files, relative to its folder: {"*.*"}.
  static std::vector<std::wstring> GetInstallFilePatterns();
  // Builds the old-file list once per process (the earlier installation's or the install
  // folder's contents, the Start-menu entries and the desktop shortcuts); returns its count.
  static unsigned BuildDeleteFileList();
  // A copy of the list's paths, in order.
  static std::vector<std::wstring> GetDeleteFileList();
  // Deletes what entry `index` names and returns 1; 0 when the index is past the end. The
  // install-folder entry is deleted only when CanEmptyInstallFolder allows it.
  static int DeleteFileListEntry(unsigned index);
  // Deletes a file, a folder tree or the matches of a pattern ("...\" removes an empty
  // folder, "...\*" the files directly inside, "...\*.*" the whole contents). Links
  // (junctions, symbolic links) are removed themselves and never entered: in a folder that
  // is a link only a file that the path names exactly is deleted. Always 1.
  static int DeletePathRecursive(const std::wstring& path);

  // ---- Deletion guard (install_folder_guard.cpp) -----------------------------------------

  enum class FolderCheck {
    kAllowed,
    kNotAbsolute,   // empty, relative, or a device path ("\\?\", "\\.\")
    kRoot,          // a drive or share root
    kShellFolder,   // a system or profile folder, or an ancestor of one
    kMissing,       // not an existing folder
    kLink,          // the folder itself is a junction or symbolic link
    kNoClientFiles  // holds neither velmo.exe nor our uninstall.exe directly
  };
  // Whether `folder` may be emptied as an installation's folder, and if not, why.
  static FolderCheck CheckInstallFolder(const std::wstring& folder);
  // CheckInstallFolder; logs the reason when the folder may not be emptied. Both programs
  // call this before emptying an install folder.
  static bool CanEmptyInstallFolder(const std::wstring& folder);

  // ---- Client processes and launch (client_process.cpp) ----------------------------------

  static std::wstring GetClientExeName();  // "velmo.exe"
  // Appends the id of every process whose executable name equals `name` exactly
  // (case-sensitive); true when at least one was found.
  static bool FindProcessesByName(const std::wstring& name, std::vector<DWORD>* ids);
  static bool IsClientRunning();
  // Starts "taskkill /f /im" for each client process name (not waited for) and terminates
  // the remaining "velmo.exe" processes; returns at once.
  static void KillClientProcesses();
  // A primary token of the desktop shell's user (owner of the taskbar window), or null.
  // The caller closes it.
  static HANDLE GetShellUserToken();
  // Starts `application` with the shell's token and `command_line` (copied into a writable
  // buffer); true when the process was created.
  static bool CreateLowIntegrityProcess(const std::wstring& application,
                                        const std::wstring& command_line);
  // Starts the installed client with `arguments`: as the desktop shell's user where the
  // system allows it, else through the shell. Reports only through the log.
  static void start_run(const std::wstring& arguments);
};
