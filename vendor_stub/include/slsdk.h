/* slsdk: remote-desktop library, client and remote sides.
 *
 * This is the interface of our stand-in build of the vendor library (slsdk.dll),
 * shared by the library itself and by the remowerk addon that links it.
 *
 * Conventions
 * - Every export and every callback uses __stdcall (SLAPI, SLCALLBACK); exports carry
 *   undecorated names.
 * - A handle (SLHANDLE) names one client or one remote object; a session (SLSESSION)
 *   names one session of a client or of a remote. 0 is never a valid handle or session.
 * - Texts are zero-terminated UTF-8 unless an option says otherwise. Returned texts
 *   belong to the library and stay valid until the next call on the same object.
 * - SLBOOL results: not zero on success. On failure the library stores a code that
 *   SLGetLastError returns (per calling thread) and SLGetErrorDesc describes.
 * - Callbacks run on library threads, never inside the call that registered them;
 *   data handed to a callback is valid only during the callback.
 */
#ifndef SLSDK_H_
#define SLSDK_H_

#include <stdint.h>

#define SLAPI __stdcall
#define SLCALLBACK __stdcall

#ifdef SLSDK_BUILDING_LIBRARY
#define SLSDK_EXPORT
#else
#define SLSDK_EXPORT __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef uint32_t SLHANDLE;
typedef uint32_t SLSESSION;
typedef uint8_t SLBOOL;
typedef uintptr_t SLUSERDATA;

/* Client events: SL_CLIENT_EVENT_*; user is the value given to SLSetClientCallback. */
typedef void(SLCALLBACK* SLClientCallback)(SLHANDLE client, int32_t event, SLUSERDATA user);
/* Remote events: value1 is an SL_REMOTE_EVENT_*, value2 its detail (mostly a session). */
typedef void(SLCALLBACK* SLRemoteCallback)(SLHANDLE remote, int32_t value1, int32_t value2,
                                           SLUSERDATA user);
/* Session events: SL_SESSION_EVENT_*; data (may be null) holds length bytes. */
typedef void(SLCALLBACK* SLSessionCallback)(SLSESSION session, int32_t event, const void* data,
                                            uint32_t length, SLUSERDATA user);

/* The value of SL_OPT_SESSION_CALLBACK: copied by the library during the call. */
typedef struct SLSessionCallbackOption {
  SLSessionCallback callback;
  SLUSERDATA user;
} SLSessionCallbackOption;

/* Error codes. */
enum {
  SL_ERR_OK = 0,
  SL_ERR_NOT_INITIALIZED = 1,
  SL_ERR_INVALID_HANDLE = 2,
  SL_ERR_INVALID_SESSION = 3,
  SL_ERR_INVALID_ARGUMENT = 4,
  SL_ERR_NOT_LOGGED_IN = 5,
  SL_ERR_BAD_STATE = 6,
  SL_ERR_FILE = 7,
  SL_ERR_BUFFER_TOO_SMALL = 8,
  SL_ERR_NOT_SUPPORTED = 9,
  SL_ERR_INTERNAL = 10
};

/* Languages of error descriptions and session names. */
enum { SL_LANG_ENGLISH = 0, SL_LANG_CHINESE = 1 };

/* Session kinds. Remote desktop sessions own a window. */
enum {
  SL_SESSION_DESKTOP = 1,
  SL_SESSION_FILE_TRANSFER = 2,
  SL_SESSION_CHAT = 3,
  SL_SESSION_TERMINAL = 4
};

/* Session options. */
enum {
  SL_OPT_SESSION_WINDOW = 1,       /* get: HWND, 4 bytes; set: the HWND value itself as data */
  SL_OPT_SESSION_CALLBACK = 2,     /* set: SLSessionCallbackOption (two pointers) */
  SL_OPT_SESSION_QUALITY = 3,      /* 4 bytes, 1..100 */
  SL_OPT_SESSION_FRAME_RATE = 4,   /* 4 bytes, 1..60 */
  SL_OPT_SESSION_USER_DATA = 5,    /* any bytes, up to 4096 */
  SL_OPT_SESSION_TITLE = 6,        /* UTF-8 text, size with its terminator */
  SL_OPT_SESSION_CAPTION = 7       /* UTF-16 text, size in bytes with its terminator */
};

enum {
  SL_CLIENT_EVENT_LOGIN_OK = 1,
  SL_CLIENT_EVENT_LOGIN_FAILED = 2,
  SL_CLIENT_EVENT_LOGGED_OUT = 3
};
enum { SL_REMOTE_EVENT_SESSION_CONNECTED = 1, SL_REMOTE_EVENT_SESSION_CLOSED = 2 };
enum {
  SL_SESSION_EVENT_CONNECTED = 1, /* data: the peer's address */
  SL_SESSION_EVENT_CLOSED = 2,
  SL_SESSION_EVENT_CHAT_STARTED = 3 /* data: "voice" or "text" */
};

/* Device lists and desktop states. */
enum { SL_DEVLIST_MONITORS = 0, SL_DEVLIST_AUDIO = 1 };
enum {
  SL_STATE_CONNECTION = 0, /* 0 idle, 1 connecting, 2 connected */
  SL_STATE_RECORDING = 1,  /* 0 or 1 */
  SL_STATE_TOOLBAR = 2,    /* bit mask of hidden toolbar items */
  SL_STATE_LAST_COMMAND = 3
};

/* Library. */
SLSDK_EXPORT SLBOOL SLAPI SLInitialize(void);
SLSDK_EXPORT SLBOOL SLAPI SLUninitialize(void);
SLSDK_EXPORT int32_t SLAPI SLGetLastError(void);
SLSDK_EXPORT SLBOOL SLAPI SLSetLastError(int32_t code);
SLSDK_EXPORT const char* SLAPI SLGetErrorDesc(int32_t code);
SLSDK_EXPORT SLBOOL SLAPI SLSetLanguage(int32_t language);

/* Client. */
SLSDK_EXPORT SLHANDLE SLAPI SLCreateClient(void);
SLSDK_EXPORT SLBOOL SLAPI SLDestroyClient(SLHANDLE client);
SLSDK_EXPORT SLBOOL SLAPI SLOpenClientLog(SLHANDLE client, const char* path, uint32_t flags);
SLSDK_EXPORT SLBOOL SLAPI SLSetClientCallback(SLHANDLE client, SLClientCallback callback,
                                              SLUSERDATA user);
SLSDK_EXPORT SLBOOL SLAPI SLClientLoginWithOpenID(SLHANDLE client, const char* open_id,
                                                  const char* token, const char* server,
                                                  SLBOOL secure);
SLSDK_EXPORT SLBOOL SLAPI SLClientLoginWithLicense(SLHANDLE client, const char* license,
                                                   const char* secret);
SLSDK_EXPORT SLBOOL SLAPI SLClientLogout(SLHANDLE client);
SLSDK_EXPORT SLBOOL SLAPI SLClientIsOnLoginned(SLHANDLE client);
SLSDK_EXPORT const char* SLAPI SLGetClientAddress(SLHANDLE client);

/* Client sessions. */
SLSDK_EXPORT SLSESSION SLAPI SLCreateClientSession(SLHANDLE client, int32_t kind);
SLSDK_EXPORT SLBOOL SLAPI SLDestroyClientSession(SLHANDLE client, SLSESSION session);
SLSDK_EXPORT const char* SLAPI SLGetClientSessionName(SLHANDLE client, SLSESSION session);
SLSDK_EXPORT SLBOOL SLAPI SLGetClientSessionOpt(SLHANDLE client, SLSESSION session,
                                                int32_t option, void* data, uint32_t size);
SLSDK_EXPORT SLBOOL SLAPI SLSetClientSessionOpt(SLHANDLE client, SLSESSION session,
                                                int32_t option, const void* data,
                                                uint32_t size);
SLSDK_EXPORT SLBOOL SLAPI SLClientStartChat(SLHANDLE client, SLSESSION session, SLBOOL voice);

/* Remote. */
SLSDK_EXPORT SLHANDLE SLAPI SLCreateRemote(void);
SLSDK_EXPORT SLBOOL SLAPI SLDestroyRemote(SLHANDLE remote);
SLSDK_EXPORT SLBOOL SLAPI SLOpenRemoteLog(SLHANDLE remote, const char* path, uint32_t flags);
SLSDK_EXPORT SLBOOL SLAPI SLSetRemoteCallback(SLHANDLE remote, SLRemoteCallback callback,
                                              SLUSERDATA user);

/* Remote sessions. */
SLSDK_EXPORT SLSESSION SLAPI SLCreateRemoteSession(SLHANDLE remote, int32_t kind,
                                                   const char* address, const char* password);
SLSDK_EXPORT SLSESSION SLAPI SLCreateRemoteEmptySession(SLHANDLE remote, int32_t kind);
SLSDK_EXPORT SLBOOL SLAPI SLConnectRemoteSession(SLHANDLE remote, SLSESSION session,
                                                 const char* address, const char* password);
SLSDK_EXPORT SLBOOL SLAPI SLDestroyRemoteSession(SLHANDLE remote, SLSESSION session);
SLSDK_EXPORT SLBOOL SLAPI SLGetRemoteSessionOpt(SLHANDLE remote, SLSESSION session,
                                                int32_t option, void* data, uint32_t size);
SLSDK_EXPORT SLBOOL SLAPI SLSetRemoteSessionOpt(SLHANDLE remote, SLSESSION session,
                                                int32_t option, const void* data,
                                                uint32_t size);

/* Desktop sessions (remote sessions of kind SL_SESSION_DESKTOP). */
SLSDK_EXPORT SLBOOL SLAPI SLSetDesktopSessionPos(SLHANDLE remote, SLSESSION session, int32_t x,
                                                 int32_t y, int32_t width, int32_t height);
SLSDK_EXPORT SLBOOL SLAPI SLSetDesktopSessionVisible(SLHANDLE remote, SLSESSION session);
SLSDK_EXPORT SLBOOL SLAPI SLGetDesktopSessionOriginSize(SLHANDLE remote, SLSESSION session,
                                                        int32_t* width, int32_t* height);
SLSDK_EXPORT SLBOOL SLAPI SLRemoteDesktopStartRecord(SLHANDLE remote, SLSESSION session,
                                                     const char* path);
SLSDK_EXPORT SLBOOL SLAPI SLRemoteDesktopStopRecord(SLHANDLE remote, SLSESSION session);
SLSDK_EXPORT SLBOOL SLAPI SLHideRemoteDesktopToolbarItem(SLHANDLE remote, SLSESSION session,
                                                         int32_t item);
SLSDK_EXPORT int32_t SLAPI SLGetRemoteDesktopDevList(SLHANDLE remote, SLSESSION session,
                                                     int32_t kind, void* data, uint32_t size);
SLSDK_EXPORT SLBOOL SLAPI SLSendRemoteDesktopCommand(SLHANDLE remote, SLSESSION session,
                                                     int32_t command, uint32_t parameter);
SLSDK_EXPORT SLBOOL SLAPI SLGetRemoteDesktopCurState(SLHANDLE remote, SLSESSION session,
                                                     int32_t kind, uint32_t* value);
SLSDK_EXPORT SLBOOL SLAPI SLRemoteDesktopScreenShot(SLHANDLE remote, SLSESSION session,
                                                    const char* path);

#ifdef __cplusplus
}
#endif

#endif /* SLSDK_H_ */
