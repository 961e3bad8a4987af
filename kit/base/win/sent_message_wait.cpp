#include "base/win/sent_message_wait.h"

namespace nbase {

bool WaitAnsweringSentMessages(HANDLE object) {
  for (;;) {
    DWORD result = ::MsgWaitForMultipleObjects(1, &object, FALSE, INFINITE, QS_SENDMESSAGE);
    if (result == WAIT_OBJECT_0) return true;
    if (result != WAIT_OBJECT_0 + 1) return false;
    // Peeking delivers the messages sent to this thread; nothing posted is removed.
    MSG message;
    ::PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

}  // namespace nbase
