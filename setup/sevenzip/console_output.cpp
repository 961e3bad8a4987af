#include "setup/sevenzip/console_output.h"

#include <io.h>
#include <windows.h>

#include <cstdio>

namespace SevenZip {
namespace intl {

namespace {

constexpr size_t kBufferSize = 16 * 1024;
// The runtime's own buffer size for a stream that is not a character device.
constexpr size_t kRuntimeBufferSize = 4096;

LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;

LONG WINAPI FlushThenPass(EXCEPTION_POINTERS* exception) {
  // The runtime's stream lock is a critical section: the crashing thread may hold it
  // already (it re-enters); another thread that holds it lets it go once its write ends.
  fflush(stdout);
  return previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

BufferedConsole::BufferedConsole() {
  fflush(stdout);  // the runtime drops what is pending when a buffer is replaced
  setvbuf(stdout, nullptr, _IOFBF, kBufferSize);
  previous_filter = SetUnhandledExceptionFilter(FlushThenPass);
}

BufferedConsole::~BufferedConsole() {
  SetUnhandledExceptionFilter(previous_filter);
  previous_filter = nullptr;
  fflush(stdout);
  if (_isatty(_fileno(stdout)))
    setvbuf(stdout, nullptr, _IONBF, 0);
  else
    setvbuf(stdout, nullptr, _IOFBF, kRuntimeBufferSize);
}

}  // namespace intl
}  // namespace SevenZip
