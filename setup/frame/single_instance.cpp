#include "frame/single_instance.h"

#include <windows.h>

#include "base/win/scoped_handle.h"

namespace {
// Held for the rest of the process; the mutex goes when the process ends.
nbase::win::ScopedHandle g_instance_mutex;
}  // namespace

bool IsAnotherInstallerRunning() {
  nbase::win::ScopedHandle mutex(::CreateMutexW(nullptr, TRUE, L"RunOnlyOneVIDIdodaInstance"));
  if (!mutex) return true;
  if (::GetLastError() == ERROR_ALREADY_EXISTS) return true;  // `mutex` closes its handle
  g_instance_mutex = std::move(mutex);
  return false;
}
