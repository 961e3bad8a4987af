// The silent install (velmo_setup.exe /S): the whole install on the calling thread, with
// no window, no kit thread and no mutex. Reports through the log and the exit code.
#pragma once

// Exit codes of velmo_setup.exe /S (a windowed run always exits with 0).
enum SilentInstallExitCode : int {
  kSilentInstallOk = 0,
  kSilentInstallNoFolder = 2,       // the install folder cannot be created; nothing touched
  kSilentInstallClientRunning = 3,  // the client survived three attempts to end it
  kSilentInstallNoPayload = 4,      // the installer carries no payload (resource "ZIP" 132)
  kSilentInstallExtractFailed = 5,  // the payload could not be extracted completely, or
                                    // it holds no velmo.exe
  kSilentInstallUnexpected = 1,     // anything else (out of memory)
};

// Installs into CommandLineInstallDir (/D=) or the default folder: ends the client,
// applies the registry delete list and the old-file list, extracts the payload and, once
// it is in place, creates the shortcuts and writes the registry entries. Returns one of
// the exit codes above.
int RunSilentInstall();
