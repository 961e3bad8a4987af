// Self-deletion of the uninstaller: once the user has started a removal, the executable
// deletes itself when the program ends. A running executable cannot be deleted, so a
// hidden command processor does it after the process is gone.
//
// The command processor is started by its full path in the system folder (never looked
// up in the current or the executable's folder). The executable's path is written into
// its command in double quotes, where cmd treats & | < > ( ) ^ and blanks as plain text;
// a path that holds a character cmd still acts on inside quotes (%, a quote, a control
// character; "!" is plain as the command turns delayed expansion off) or a wildcard is
// refused, so no path can change what the command does. The command tries the deletion
// at once and, while the file is still there, again about once a second, for about ten
// seconds in all; then it gives up and the file stays.
//
// Nothing is waited for and nothing is shown; failures are logged. UI thread (the
// pending flag); the starters may be called from any thread.
#pragma once

#include <string>

#include "base/win/scoped_handle.h"

// Set by the removal window when the user confirms the removal; read once by wWinMain
// after the message loop. UI thread only.
extern bool SelfDeletePending;

// Whether `path` may be written into the deletion command: a full path without
// characters that the command processor expands or that end the quoted text.
bool IsPathSafeForCommand(const std::wstring& path);

// The command processor's arguments (everything after its own path) that delete `path`
// with retries, using the system's `ping_exe` for the pauses; "" when `path` or
// `ping_exe` is not safe for the command or the command would be too long.
std::wstring BuildDeletionCommand(const std::wstring& path, const std::wstring& ping_exe);

// Starts the hidden command processor that deletes `path`. Returns the process handle
// (callers may wait on it; SelfDelete drops it), or an empty handle when nothing was
// started: an unsafe path, no system folder, or CreateProcessW failing.
nbase::win::ScopedHandle StartDeletionOf(const std::wstring& path);

// Deletes the running executable after the process ends (see above).
void SelfDelete();
