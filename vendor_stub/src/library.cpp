#include "library.h"

#include "no_destructor.h"

#include <cstring>
#include <utility>

namespace slstub {
namespace {

constexpr int32_t kDesktopWidth = 1920;
constexpr int32_t kDesktopHeight = 1080;
constexpr uint32_t kMaxUserData = 4096;
constexpr int32_t kCommandCount = 8;

const char* const kEnglishErrors[] = {
    "Success",
    "The library is not initialized",
    "Unknown or destroyed handle",
    "Unknown or destroyed session",
    "Invalid argument",
    "The client is not logged in",
    "The operation is not valid in the current state",
    "The file cannot be written",
    "The buffer is too small",
    "The operation is not supported by this session",
    "Internal error",
};
const char* const kChineseErrors[] = {
    "成功",
    "库尚未初始化",
    "句柄无效或已销毁",
    "会话无效或已销毁",
    "参数无效",
    "客户端尚未登录",
    "当前状态下不能执行此操作",
    "无法写入文件",
    "缓冲区太小",
    "此会话不支持该操作",
    "内部错误",
};

const char* KindName(int32_t kind, int32_t language) {
  static const char* const kEnglish[] = {"Desktop", "File transfer", "Chat", "Terminal"};
  static const char* const kChinese[] = {"桌面", "文件传输", "聊天", "终端"};
  return (language == SL_LANG_CHINESE ? kChinese : kEnglish)[kind - 1];
}

bool ValidKind(int32_t kind) { return kind >= SL_SESSION_DESKTOP && kind <= SL_SESSION_TERMINAL; }

bool Empty(const char* text) { return !text || !*text; }

std::vector<std::string> DeviceNames(int32_t kind) {
  if (kind == SL_DEVLIST_MONITORS) return {"Monitor 1 (1920x1080)", "Monitor 2 (1280x1024)"};
  return {"Speakers (High Definition Audio)", "Microphone (USB Audio)"};
}

uint32_t ReadU32(const void* data) {
  uint32_t value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

std::vector<uint8_t> U32Bytes(uint32_t value) {
  std::vector<uint8_t> bytes(4);
  std::memcpy(bytes.data(), &value, 4);
  return bytes;
}

}  // namespace

Library& Library::Instance() {
  static NoDestructor<Library> library;
  return library.get();
}

int32_t Library::Initialize() {
  std::lock_guard<std::mutex> hold(lock_);
  if (initialized_) return SL_ERR_OK;
  if (!windows_.Start()) return SL_ERR_INTERNAL;
  events_.Start();
  initialized_ = true;
  return SL_ERR_OK;
}

int32_t Library::Uninitialize() {
  std::map<SLSESSION, SessionState> sessions;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (!initialized_) return SL_ERR_NOT_INITIALIZED;
    initialized_ = false;
    sessions.swap(sessions_);
    clients_.clear();
    remotes_.clear();
  }
  events_.Stop();
  for (auto& entry : sessions) ReleaseSession(entry.second);
  windows_.Stop();
  return SL_ERR_OK;
}

int32_t Library::SetLanguage(int32_t language) {
  if (language != SL_LANG_ENGLISH && language != SL_LANG_CHINESE) return SL_ERR_INVALID_ARGUMENT;
  language_ = language;
  return SL_ERR_OK;
}

const char* Library::ErrorDescription(int32_t code) const {
  constexpr int32_t count = sizeof kEnglishErrors / sizeof kEnglishErrors[0];
  if (code < 0 || code >= count) return nullptr;
  return (language_ == SL_LANG_CHINESE ? kChineseErrors : kEnglishErrors)[code];
}

SLHANDLE Library::NewHandle() {
  for (;;) {
    const SLHANDLE handle = next_handle_++;
    if (handle != 0 && !clients_.count(handle) && !remotes_.count(handle)) return handle;
  }
}

SLSESSION Library::NewSession() {
  for (;;) {
    const SLSESSION session = next_session_++;
    if (session != 0 && !sessions_.count(session)) return session;
  }
}

void Library::SetNextHandle(SLHANDLE handle) {
  std::lock_guard<std::mutex> hold(lock_);
  next_handle_ = handle;
}

void Library::SetNextSession(SLSESSION session) {
  std::lock_guard<std::mutex> hold(lock_);
  next_session_ = session;
}

int32_t Library::FindClient(SLHANDLE client, ClientState** state) {
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  auto it = clients_.find(client);
  if (it == clients_.end()) return SL_ERR_INVALID_HANDLE;
  *state = &it->second;
  return SL_ERR_OK;
}

int32_t Library::FindRemote(SLHANDLE remote, RemoteState** state) {
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  auto it = remotes_.find(remote);
  if (it == remotes_.end()) return SL_ERR_INVALID_HANDLE;
  *state = &it->second;
  return SL_ERR_OK;
}

int32_t Library::FindSession(SLHANDLE owner, bool remote, SLSESSION session,
                             SessionState** state) {
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  if (remote ? !remotes_.count(owner) : !clients_.count(owner)) return SL_ERR_INVALID_HANDLE;
  auto it = sessions_.find(session);
  if (it == sessions_.end() || it->second.owner != owner || it->second.remote != remote) {
    return SL_ERR_INVALID_SESSION;
  }
  *state = &it->second;
  return SL_ERR_OK;
}

int32_t Library::FindDesktop(SLHANDLE remote, SLSESSION session, SessionState** state) {
  const int32_t error = FindSession(remote, true, session, state);
  if (error != SL_ERR_OK) return error;
  return (*state)->kind == SL_SESSION_DESKTOP ? SL_ERR_OK : SL_ERR_NOT_SUPPORTED;
}

void Library::ReleaseSession(SessionState& session) {
  if (session.recording) FinishRecording(std::move(session.recording));
  windows_.Destroy(session.window);
  session.window = nullptr;
}

// --- Clients -------------------------------------------------------------------------

int32_t Library::CreateClient(SLHANDLE* client) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  const SLHANDLE handle = NewHandle();
  clients_[handle];
  *client = handle;
  return SL_ERR_OK;
}

int32_t Library::DestroyClient(SLHANDLE client) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  clients_.erase(client);
  // Its sessions go with it.
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (!it->second.remote && it->second.owner == client) {
      ReleaseSession(it->second);
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  return SL_ERR_OK;
}

int32_t Library::OpenLog(SLHANDLE object, bool remote, const char* path, uint32_t flags) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ClientState* client;
    RemoteState* remote_state;
    const int32_t error = remote ? FindRemote(object, &remote_state) : FindClient(object, &client);
    if (error) return error;
  }
  if (Empty(path)) return SL_ERR_INVALID_ARGUMENT;
  const std::string line = std::string("slsdk ") + (remote ? "remote " : "client ") +
                           std::to_string(object) + " log opened (flags " +
                           std::to_string(flags) + ")";
  return AppendLogLine(path, line) ? SL_ERR_OK : SL_ERR_FILE;
}

int32_t Library::SetClientCallback(SLHANDLE client, SLClientCallback callback,
                                   SLUSERDATA user) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  state->callback = callback;
  state->user = user;
  return SL_ERR_OK;
}

int32_t Library::LoginWithOpenID(SLHANDLE client, const char* open_id, const char* token,
                                 const char* server, SLBOOL secure) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  if (Empty(open_id) || Empty(token) || Empty(server) || secure > 1) {
    return SL_ERR_INVALID_ARGUMENT;
  }
  if (state->logged_in || state->login_pending) return SL_ERR_BAD_STATE;
  state->login_pending = true;
  state->login_ticket = next_ticket_++;
  state->address = std::string(secure ? "slsdks://" : "slsdk://") + open_id + "@" + server;
  const bool accepted = std::strcmp(token, "invalid") != 0;
  events_.Post(event_delay_ms_, [this, client, ticket = state->login_ticket, accepted] {
    FinishLogin(client, ticket, accepted);
  });
  return SL_ERR_OK;
}

int32_t Library::LoginWithLicense(SLHANDLE client, const char* license, const char* secret) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  if (Empty(license) || Empty(secret)) return SL_ERR_INVALID_ARGUMENT;
  if (state->logged_in || state->login_pending) return SL_ERR_BAD_STATE;
  state->login_pending = true;
  state->login_ticket = next_ticket_++;
  state->address = std::string("slsdk://license/") + license;
  const bool accepted = std::strcmp(secret, "invalid") != 0;
  events_.Post(event_delay_ms_, [this, client, ticket = state->login_ticket, accepted] {
    FinishLogin(client, ticket, accepted);
  });
  return SL_ERR_OK;
}

void Library::FinishLogin(SLHANDLE client, uint32_t ticket, bool accepted) {
  SLClientCallback callback = nullptr;
  SLUSERDATA user = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ClientState* state;
    if (FindClient(client, &state) || state->login_ticket != ticket || !state->login_pending) {
      return;
    }
    state->login_pending = false;
    state->logged_in = accepted;
    callback = state->callback;
    user = state->user;
  }
  if (callback) {
    callback(client, accepted ? SL_CLIENT_EVENT_LOGIN_OK : SL_CLIENT_EVENT_LOGIN_FAILED, user);
  }
}

int32_t Library::Logout(SLHANDLE client) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  if (!state->logged_in && !state->login_pending) return SL_ERR_NOT_LOGGED_IN;
  state->logged_in = false;
  state->login_pending = false;
  state->login_ticket = next_ticket_++;
  events_.Post(event_delay_ms_, [this, client] { ReportLogout(client); });
  return SL_ERR_OK;
}

void Library::ReportLogout(SLHANDLE client) {
  SLClientCallback callback = nullptr;
  SLUSERDATA user = 0;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ClientState* state;
    if (FindClient(client, &state)) return;
    callback = state->callback;
    user = state->user;
  }
  if (callback) callback(client, SL_CLIENT_EVENT_LOGGED_OUT, user);
}

int32_t Library::IsLoggedIn(SLHANDLE client, bool* logged_in) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  *logged_in = state->logged_in;
  return SL_ERR_OK;
}

int32_t Library::ClientAddress(SLHANDLE client, const char** address) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (const int32_t error = FindClient(client, &state)) return error;
  if (!state->logged_in) return SL_ERR_NOT_LOGGED_IN;
  state->text_result = state->address;
  *address = state->text_result.c_str();
  return SL_ERR_OK;
}

// --- Sessions ------------------------------------------------------------------------

int32_t Library::CreateSession(SLHANDLE owner, bool remote, int32_t kind, SLSESSION* session) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  if (remote ? !remotes_.count(owner) : !clients_.count(owner)) return SL_ERR_INVALID_HANDLE;
  if (!ValidKind(kind)) return SL_ERR_INVALID_ARGUMENT;
  const SLSESSION id = NewSession();
  SessionState state;
  state.owner = owner;
  state.remote = remote;
  state.kind = kind;
  if (remote && kind == SL_SESSION_DESKTOP) {
    const std::string caption = std::string(KindName(kind, language_)) + " " + std::to_string(id);
    state.window = windows_.Create(WideFromUtf8(caption.c_str()));
    if (!state.window) return SL_ERR_INTERNAL;
  }
  sessions_.emplace(id, std::move(state));
  *session = id;
  return SL_ERR_OK;
}

int32_t Library::DestroySession(SLHANDLE owner, bool remote, SLSESSION session) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindSession(owner, remote, session, &state)) return error;
  ReleaseSession(*state);
  sessions_.erase(session);
  return SL_ERR_OK;
}

int32_t Library::SessionName(SLHANDLE client, SLSESSION session, const char** name) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindSession(client, false, session, &state)) return error;
  const bool chinese = language_ == SL_LANG_CHINESE;
  state->text_result = std::string(KindName(state->kind, language_)) +
                       (chinese ? "会话 " : " session ") + std::to_string(session);
  *name = state->text_result.c_str();
  return SL_ERR_OK;
}

int32_t Library::GetSessionOption(SLHANDLE owner, bool remote, SLSESSION session,
                                  int32_t option, void* data, uint32_t size,
                                  std::vector<uint8_t>* written) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindSession(owner, remote, session, &state)) return error;
  if (!data) return SL_ERR_INVALID_ARGUMENT;
  std::vector<uint8_t> value;
  switch (option) {
    case SL_OPT_SESSION_WINDOW:
      if (!state->window) return SL_ERR_NOT_SUPPORTED;
      value = U32Bytes(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(state->window)));
      break;
    case SL_OPT_SESSION_CALLBACK: {
      SLSessionCallbackOption record{state->callback, state->user};
      value.assign(reinterpret_cast<uint8_t*>(&record),
                   reinterpret_cast<uint8_t*>(&record) + sizeof record);
      break;
    }
    case SL_OPT_SESSION_QUALITY:
    case SL_OPT_SESSION_FRAME_RATE:
    case SL_OPT_SESSION_USER_DATA:
    case SL_OPT_SESSION_TITLE:
    case SL_OPT_SESSION_CAPTION: {
      auto stored = state->options.find(option);
      if (stored != state->options.end()) {
        value = stored->second;
      } else if (option == SL_OPT_SESSION_QUALITY) {
        value = U32Bytes(80);
      } else if (option == SL_OPT_SESSION_FRAME_RATE) {
        value = U32Bytes(30);
      } else if (option == SL_OPT_SESSION_TITLE) {
        value.assign(1, 0);
      } else if (option == SL_OPT_SESSION_CAPTION) {
        value.assign(2, 0);
      }
      break;
    }
    default:
      return SL_ERR_INVALID_ARGUMENT;
  }
  if (size < value.size()) return SL_ERR_BUFFER_TOO_SMALL;
  if (!value.empty()) std::memcpy(data, value.data(), value.size());
  *written = std::move(value);
  return SL_ERR_OK;
}

int32_t Library::SetSessionOption(SLHANDLE owner, bool remote, SLSESSION session,
                                  int32_t option, const void* data, uint32_t size) {
  HWND caption_window = nullptr;
  std::wstring caption;
  {
    std::lock_guard<std::mutex> hold(lock_);
    SessionState* state;
    if (const int32_t error = FindSession(owner, remote, session, &state)) return error;
    const auto* bytes = static_cast<const uint8_t*>(data);
    switch (option) {
      case SL_OPT_SESSION_WINDOW: {
        // The window to notify; given as the value itself.
        if (!remote) return SL_ERR_NOT_SUPPORTED;
        const uintptr_t window = reinterpret_cast<uintptr_t>(data);
        if (window && !IsWindow(reinterpret_cast<HWND>(window))) return SL_ERR_INVALID_ARGUMENT;
        state->notify_window = window;
        return SL_ERR_OK;
      }
      case SL_OPT_SESSION_CALLBACK: {
        if (!data || size != sizeof(SLSessionCallbackOption)) return SL_ERR_INVALID_ARGUMENT;
        SLSessionCallbackOption record;
        std::memcpy(&record, data, sizeof record);
        state->callback = record.callback;
        state->user = record.user;
        return SL_ERR_OK;
      }
      case SL_OPT_SESSION_QUALITY:
      case SL_OPT_SESSION_FRAME_RATE: {
        if (!data || size != 4) return SL_ERR_INVALID_ARGUMENT;
        const uint32_t value = ReadU32(data);
        const uint32_t most = option == SL_OPT_SESSION_QUALITY ? 100 : 60;
        if (value < 1 || value > most) return SL_ERR_INVALID_ARGUMENT;
        state->options[option].assign(bytes, bytes + 4);
        return SL_ERR_OK;
      }
      case SL_OPT_SESSION_USER_DATA:
        if ((!data && size) || size > kMaxUserData) return SL_ERR_INVALID_ARGUMENT;
        state->options[option].assign(bytes, bytes + size);
        return SL_ERR_OK;
      case SL_OPT_SESSION_TITLE: {
        const void* end = data ? std::memchr(data, 0, size) : nullptr;
        if (!end) return SL_ERR_INVALID_ARGUMENT;
        state->options[option].assign(bytes, static_cast<const uint8_t*>(end) + 1);
        return SL_ERR_OK;
      }
      case SL_OPT_SESSION_CAPTION: {
        if (!data || size < 2 || size % 2) return SL_ERR_INVALID_ARGUMENT;
        std::vector<wchar_t> units(size / 2);
        std::memcpy(units.data(), data, size);
        size_t length = 0;
        while (length < units.size() && units[length]) ++length;
        if (length == units.size()) return SL_ERR_INVALID_ARGUMENT;  // no terminator
        state->options[option].assign(bytes, bytes + 2 * (length + 1));
        caption.assign(units.data(), length);
        caption_window = state->window;
        break;
      }
      default:
        return SL_ERR_INVALID_ARGUMENT;
    }
  }
  if (caption_window) SetWindowTextW(caption_window, caption.c_str());
  return SL_ERR_OK;
}

int32_t Library::StartChat(SLHANDLE client, SLSESSION session, SLBOOL voice) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindSession(client, false, session, &state)) return error;
  if (!clients_[client].logged_in) return SL_ERR_NOT_LOGGED_IN;
  if (voice > 1) return SL_ERR_INVALID_ARGUMENT;
  events_.Post(event_delay_ms_, [this, client, session, voice] {
    ReportSessionEvent(client, false, session, SL_SESSION_EVENT_CHAT_STARTED,
                       voice ? "voice" : "text");
  });
  return SL_ERR_OK;
}

void Library::ReportSessionEvent(SLHANDLE owner, bool remote, SLSESSION session, int32_t event,
                                 const std::string& data) {
  SessionTarget target;
  if (!SessionTargetOf(owner, remote, session, &target)) return;
  target.callback(session, event, data.empty() ? nullptr : data.data(),
                  static_cast<uint32_t>(data.size()), target.user);
}

// --- Remotes -------------------------------------------------------------------------

int32_t Library::CreateRemote(SLHANDLE* remote) {
  std::lock_guard<std::mutex> hold(lock_);
  if (!initialized_) return SL_ERR_NOT_INITIALIZED;
  const SLHANDLE handle = NewHandle();
  remotes_[handle];
  *remote = handle;
  return SL_ERR_OK;
}

int32_t Library::DestroyRemote(SLHANDLE remote) {
  std::lock_guard<std::mutex> hold(lock_);
  RemoteState* state;
  if (const int32_t error = FindRemote(remote, &state)) return error;
  remotes_.erase(remote);
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->second.remote && it->second.owner == remote) {
      ReleaseSession(it->second);
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  return SL_ERR_OK;
}

int32_t Library::SetRemoteCallback(SLHANDLE remote, SLRemoteCallback callback,
                                   SLUSERDATA user) {
  std::lock_guard<std::mutex> hold(lock_);
  RemoteState* state;
  if (const int32_t error = FindRemote(remote, &state)) return error;
  state->callback = callback;
  state->user = user;
  return SL_ERR_OK;
}

int32_t Library::ConnectSession(SLHANDLE remote, SLSESSION session, const char* address,
                                const char* password) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindSession(remote, true, session, &state)) return error;
  if (Empty(address) || !password) return SL_ERR_INVALID_ARGUMENT;
  if (state->connection != 0) return SL_ERR_BAD_STATE;
  state->connection = 1;
  state->peer = address;
  state->connect_ticket = next_ticket_++;
  const bool accepted = std::strcmp(password, "invalid") != 0;
  events_.Post(event_delay_ms_, [this, remote, session, ticket = state->connect_ticket,
                                 accepted] { FinishConnect(remote, session, ticket, accepted); });
  return SL_ERR_OK;
}

void Library::FinishConnect(SLHANDLE remote, SLSESSION session, uint32_t ticket,
                            bool accepted) {
  RemoteTarget remote_target{nullptr, 0};
  SessionTarget session_target{nullptr, 0};
  std::string peer;
  {
    std::lock_guard<std::mutex> hold(lock_);
    SessionState* state;
    if (FindSession(remote, true, session, &state) || state->connect_ticket != ticket) return;
    state->connection = accepted ? 2 : 0;
    peer = state->peer;
    session_target = {state->callback, state->user};
    remote_target = {remotes_[remote].callback, remotes_[remote].user};
  }
  const int32_t event = accepted ? SL_SESSION_EVENT_CONNECTED : SL_SESSION_EVENT_CLOSED;
  if (session_target.callback) {
    session_target.callback(session, event, peer.data(), static_cast<uint32_t>(peer.size()),
                            session_target.user);
  }
  if (remote_target.callback) {
    remote_target.callback(remote,
                           accepted ? SL_REMOTE_EVENT_SESSION_CONNECTED
                                    : SL_REMOTE_EVENT_SESSION_CLOSED,
                           static_cast<int32_t>(session), remote_target.user);
  }
}

// --- Desktop sessions ----------------------------------------------------------------

int32_t Library::SetDesktopPos(SLHANDLE remote, SLSESSION session, int32_t x, int32_t y,
                               int32_t width, int32_t height) {
  HWND window;
  {
    std::lock_guard<std::mutex> hold(lock_);
    SessionState* state;
    if (const int32_t error = FindDesktop(remote, session, &state)) return error;
    if (width <= 0 || height <= 0) return SL_ERR_INVALID_ARGUMENT;
    window = state->window;
  }
  SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  return SL_ERR_OK;
}

int32_t Library::ShowDesktop(SLHANDLE remote, SLSESSION session) {
  HWND window;
  {
    std::lock_guard<std::mutex> hold(lock_);
    SessionState* state;
    if (const int32_t error = FindDesktop(remote, session, &state)) return error;
    window = state->window;
  }
  ShowWindow(window, SW_SHOWNA);
  return SL_ERR_OK;
}

int32_t Library::DesktopOriginSize(SLHANDLE remote, SLSESSION session, int32_t* width,
                                   int32_t* height) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (!width || !height) return SL_ERR_INVALID_ARGUMENT;
  if (state->connection != 2) return SL_ERR_BAD_STATE;
  *width = kDesktopWidth;
  *height = kDesktopHeight;
  return SL_ERR_OK;
}

int32_t Library::StartRecord(SLHANDLE remote, SLSESSION session, const char* path) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (Empty(path)) return SL_ERR_INVALID_ARGUMENT;
  if (state->connection != 2 || state->recording) return SL_ERR_BAD_STATE;
  state->recording = StartRecording(path, session, kDesktopWidth, kDesktopHeight);
  return state->recording ? SL_ERR_OK : SL_ERR_FILE;
}

int32_t Library::StopRecord(SLHANDLE remote, SLSESSION session) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (!state->recording) return SL_ERR_BAD_STATE;
  return FinishRecording(std::move(state->recording)) ? SL_ERR_OK : SL_ERR_FILE;
}

int32_t Library::HideToolbarItem(SLHANDLE remote, SLSESSION session, int32_t item) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (item < 0 || item > 31) return SL_ERR_INVALID_ARGUMENT;
  state->hidden_toolbar_items |= 1u << item;
  return SL_ERR_OK;
}

int32_t Library::DeviceList(SLHANDLE remote, SLSESSION session, int32_t kind, void* data,
                            uint32_t size, int32_t* count, uint32_t* written) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (kind != SL_DEVLIST_MONITORS && kind != SL_DEVLIST_AUDIO) return SL_ERR_INVALID_ARGUMENT;
  // The names, each with its zero, then one more zero.
  std::string list;
  const auto names = DeviceNames(kind);
  for (const auto& name : names) list.append(name).push_back('\0');
  list.push_back('\0');
  *count = static_cast<int32_t>(names.size());
  *written = 0;
  if (!data || size == 0) return SL_ERR_OK;  // asks for the count only
  if (size < list.size()) return SL_ERR_BUFFER_TOO_SMALL;
  std::memcpy(data, list.data(), list.size());
  *written = static_cast<uint32_t>(list.size());
  return SL_ERR_OK;
}

int32_t Library::SendCommand(SLHANDLE remote, SLSESSION session, int32_t command,
                             uint32_t parameter) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (command < 1 || command > kCommandCount) return SL_ERR_INVALID_ARGUMENT;
  if (state->connection != 2) return SL_ERR_BAD_STATE;
  state->last_command_parameter = parameter;
  return SL_ERR_OK;
}

int32_t Library::CurrentState(SLHANDLE remote, SLSESSION session, int32_t kind,
                              uint32_t* value) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (const int32_t error = FindDesktop(remote, session, &state)) return error;
  if (!value) return SL_ERR_INVALID_ARGUMENT;
  switch (kind) {
    case SL_STATE_CONNECTION: *value = static_cast<uint32_t>(state->connection); break;
    case SL_STATE_RECORDING: *value = state->recording ? 1 : 0; break;
    case SL_STATE_TOOLBAR: *value = state->hidden_toolbar_items; break;
    case SL_STATE_LAST_COMMAND: *value = state->last_command_parameter; break;
    default: return SL_ERR_INVALID_ARGUMENT;
  }
  return SL_ERR_OK;
}

int32_t Library::ScreenShot(SLHANDLE remote, SLSESSION session, const char* path) {
  {
    std::lock_guard<std::mutex> hold(lock_);
    SessionState* state;
    if (const int32_t error = FindDesktop(remote, session, &state)) return error;
    if (Empty(path)) return SL_ERR_INVALID_ARGUMENT;
    if (state->connection != 2) return SL_ERR_BAD_STATE;
  }
  return WriteScreenshot(path, session, kDesktopWidth, kDesktopHeight) ? SL_ERR_OK : SL_ERR_FILE;
}

// --- Firing targets ------------------------------------------------------------------

bool Library::ClientTargetOf(SLHANDLE client, ClientTarget* target) {
  std::lock_guard<std::mutex> hold(lock_);
  ClientState* state;
  if (FindClient(client, &state) || !state->callback) return false;
  *target = {state->callback, state->user};
  return true;
}

bool Library::RemoteTargetOf(SLHANDLE remote, RemoteTarget* target) {
  std::lock_guard<std::mutex> hold(lock_);
  RemoteState* state;
  if (FindRemote(remote, &state) || !state->callback) return false;
  *target = {state->callback, state->user};
  return true;
}

bool Library::SessionTargetOf(SLHANDLE owner, bool remote, SLSESSION session,
                              SessionTarget* target) {
  std::lock_guard<std::mutex> hold(lock_);
  SessionState* state;
  if (FindSession(owner, remote, session, &state) || !state->callback) return false;
  *target = {state->callback, state->user};
  return true;
}

}  // namespace slstub
