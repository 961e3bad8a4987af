// The single-instance guard shared by the installer and the uninstaller: the named mutex
// "RunOnlyOneVIDIdodaInstance", created owned. Main thread, once per process.
#pragma once

// False when this process now holds the mutex (kept until the process ends); true when
// another installer or uninstaller holds it, or when it cannot be created.
bool IsAnotherInstallerRunning();
