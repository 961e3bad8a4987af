// Which Windows the process runs on. Any thread.
#pragma once

namespace nbase {

// True when the system is at least version major.minor (6.0 is Vista, 6.1 Windows 7).
bool IsWindowsAtLeast(unsigned major, unsigned minor);

}  // namespace nbase
