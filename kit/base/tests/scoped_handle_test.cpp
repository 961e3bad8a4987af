// Handle owners close exactly once, hand ownership on when moved, and keep the caller's
// last error code when they close.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>

#include "base/win/scoped_handle.h"

namespace {

using nbase::win::ScopedHandle;

bool IsOpen(HANDLE h) {
  DWORD flags = 0;
  return ::GetHandleInformation(h, &flags) != FALSE;
}

// Fault: a moved-from owner closes the handle again, or release/reset leak or double-close.
TEST(ScopedHandle, MoveReleaseAndResetCloseExactlyOnce) {
  ScopedHandle first(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ASSERT_TRUE(first);
  HANDLE raw = first.get();
  ScopedHandle second(std::move(first));
  EXPECT_FALSE(first);
  EXPECT_EQ(second.get(), raw);
  HANDLE released = second.release();
  EXPECT_FALSE(second);
  EXPECT_TRUE(IsOpen(released));
  second.reset(released);
  second.reset();
  EXPECT_FALSE(IsOpen(raw));
}

// Fault: closing a handle between a failing call and GetLastError hides the error.
TEST(ScopedHandle, ClosingKeepsTheLastError) {
  ScopedHandle event(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  ::SetLastError(ERROR_ACCESS_DENIED);
  event.reset();
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

// Fault: a file owner treats INVALID_HANDLE_VALUE (CreateFile's failure) as a handle.
TEST(ScopedFileHandle, FailedCreateFileIsNotValid) {
  nbase::win::ScopedFileHandle file(::CreateFileW(L"C:\\no\\such\\folder\\file.txt", GENERIC_READ, 0,
                                                  nullptr, OPEN_EXISTING, 0, nullptr));
  EXPECT_FALSE(file);
  EXPECT_EQ(file.get(), INVALID_HANDLE_VALUE);
}

}  // namespace
