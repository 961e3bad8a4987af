// The stand-in library's state: clients, remotes, their sessions and the library's
// threads (deferred events, session windows).
//
// Every operation returns an SL_ERR_* code and writes its results through out
// parameters only on success. One lock guards the tables; callbacks into the caller
// are made from library threads without that lock held. Any thread may call.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "deferred_events.h"
#include "desktop_files.h"
#include "session_windows.h"
#include "slsdk.h"

namespace slstub {

struct ClientState {
  SLClientCallback callback = nullptr;
  SLUSERDATA user = 0;
  bool logged_in = false;
  bool login_pending = false;
  uint32_t login_ticket = 0;  // a later login or logout cancels an earlier result
  std::string address;
  std::string text_result;  // returned texts live here until the next call
};

struct RemoteState {
  SLRemoteCallback callback = nullptr;
  SLUSERDATA user = 0;
};

struct SessionState {
  SLHANDLE owner = 0;
  bool remote = false;
  int32_t kind = 0;
  SLSessionCallback callback = nullptr;
  SLUSERDATA user = 0;
  std::map<int32_t, std::vector<uint8_t>> options;  // stored option bytes
  HWND window = nullptr;                            // remote desktop sessions
  uintptr_t notify_window = 0;                      // remote option 1, set
  int connection = 0;                               // 0 idle, 1 connecting, 2 connected
  uint32_t connect_ticket = 0;
  std::string peer;
  UniqueFile recording;
  uint32_t hidden_toolbar_items = 0;
  uint32_t last_command_parameter = 0;
  std::string text_result;
};

// Targets of a firing run, taken under the lock.
struct ClientTarget {
  SLClientCallback callback;
  SLUSERDATA user;
};
struct RemoteTarget {
  SLRemoteCallback callback;
  SLUSERDATA user;
};
struct SessionTarget {
  SLSessionCallback callback;
  SLUSERDATA user;
};

class Library {
 public:
  static Library& Instance();

  int32_t Initialize();
  int32_t Uninitialize();
  int32_t SetLanguage(int32_t language);
  const char* ErrorDescription(int32_t code) const;

  int32_t CreateClient(SLHANDLE* client);
  int32_t DestroyClient(SLHANDLE client);
  int32_t OpenLog(SLHANDLE object, bool remote, const char* path, uint32_t flags);
  int32_t SetClientCallback(SLHANDLE client, SLClientCallback callback, SLUSERDATA user);
  int32_t LoginWithOpenID(SLHANDLE client, const char* open_id, const char* token,
                          const char* server, SLBOOL secure);
  int32_t LoginWithLicense(SLHANDLE client, const char* license, const char* secret);
  int32_t Logout(SLHANDLE client);
  int32_t IsLoggedIn(SLHANDLE client, bool* logged_in);
  int32_t ClientAddress(SLHANDLE client, const char** address);

  int32_t CreateSession(SLHANDLE owner, bool remote, int32_t kind, SLSESSION* session);
  int32_t DestroySession(SLHANDLE owner, bool remote, SLSESSION session);
  int32_t SessionName(SLHANDLE client, SLSESSION session, const char** name);
  int32_t GetSessionOption(SLHANDLE owner, bool remote, SLSESSION session, int32_t option,
                           void* data, uint32_t size, std::vector<uint8_t>* written);
  int32_t SetSessionOption(SLHANDLE owner, bool remote, SLSESSION session, int32_t option,
                           const void* data, uint32_t size);
  int32_t StartChat(SLHANDLE client, SLSESSION session, SLBOOL voice);

  int32_t CreateRemote(SLHANDLE* remote);
  int32_t DestroyRemote(SLHANDLE remote);
  int32_t SetRemoteCallback(SLHANDLE remote, SLRemoteCallback callback, SLUSERDATA user);
  int32_t ConnectSession(SLHANDLE remote, SLSESSION session, const char* address,
                         const char* password);

  int32_t SetDesktopPos(SLHANDLE remote, SLSESSION session, int32_t x, int32_t y, int32_t width,
                        int32_t height);
  int32_t ShowDesktop(SLHANDLE remote, SLSESSION session);
  int32_t DesktopOriginSize(SLHANDLE remote, SLSESSION session, int32_t* width,
                            int32_t* height);
  int32_t StartRecord(SLHANDLE remote, SLSESSION session, const char* path);
  int32_t StopRecord(SLHANDLE remote, SLSESSION session);
  int32_t HideToolbarItem(SLHANDLE remote, SLSESSION session, int32_t item);
  int32_t DeviceList(SLHANDLE remote, SLSESSION session, int32_t kind, void* data,
                     uint32_t size, int32_t* count, uint32_t* written);
  int32_t SendCommand(SLHANDLE remote, SLSESSION session, int32_t command, uint32_t parameter);
  int32_t CurrentState(SLHANDLE remote, SLSESSION session, int32_t kind, uint32_t* value);
  int32_t ScreenShot(SLHANDLE remote, SLSESSION session, const char* path);

  // Test control.
  void SetNextHandle(SLHANDLE handle);
  void SetNextSession(SLSESSION session);
  void SetEventDelay(uint32_t milliseconds) { event_delay_ms_ = milliseconds; }
  bool ClientTargetOf(SLHANDLE client, ClientTarget* target);
  bool RemoteTargetOf(SLHANDLE remote, RemoteTarget* target);
  bool SessionTargetOf(SLHANDLE owner, bool remote, SLSESSION session, SessionTarget* target);

 private:
  template <class T>
  friend class NoDestructor;
  Library() = default;

  // Lookups under lock_; they return the SL_ERR_* code of a failed lookup.
  int32_t FindClient(SLHANDLE client, ClientState** state);
  int32_t FindRemote(SLHANDLE remote, RemoteState** state);
  int32_t FindSession(SLHANDLE owner, bool remote, SLSESSION session, SessionState** state);
  int32_t FindDesktop(SLHANDLE remote, SLSESSION session, SessionState** state);
  SLHANDLE NewHandle();
  SLSESSION NewSession();
  void ReleaseSession(SessionState& session);

  void FinishLogin(SLHANDLE client, uint32_t ticket, bool accepted);
  void ReportLogout(SLHANDLE client);
  void FinishConnect(SLHANDLE remote, SLSESSION session, uint32_t ticket, bool accepted);
  void ReportSessionEvent(SLHANDLE owner, bool remote, SLSESSION session, int32_t event,
                          const std::string& data);

  std::mutex lock_;
  bool initialized_ = false;
  std::atomic<int32_t> language_{SL_LANG_ENGLISH};
  std::atomic<uint32_t> event_delay_ms_{20};
  SLHANDLE next_handle_ = 0x1001;
  SLSESSION next_session_ = 0x101;
  uint32_t next_ticket_ = 1;
  std::map<SLHANDLE, ClientState> clients_;
  std::map<SLHANDLE, RemoteState> remotes_;
  std::map<SLSESSION, SessionState> sessions_;
  DeferredEvents events_;
  SessionWindows windows_;
};

}  // namespace slstub
