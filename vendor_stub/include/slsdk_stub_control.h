/* Test control of the slsdk stand-in.
 *
 * These exports exist only in our stand-in build of slsdk.dll; the remowerk addon never
 * includes this header. Tests reach them through the test-only probe addon. They let a
 * test read the record of every vendor call, make chosen calls fail, choose the numbers
 * of the next handles and sessions, and fire callbacks from threads of the library.
 *
 * All functions may be called from any thread.
 */
#ifndef SLSDK_STUB_CONTROL_H_
#define SLSDK_STUB_CONTROL_H_

#include "slsdk.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The record of vendor calls since the last clear, as a JSON array of objects
 * {"fn": name, "args": [...], "ret": result, "error": last error after the call}.
 * Copies at most size bytes (with a terminating zero) and returns the full length
 * without the terminator. Texts appear as strings, data buffers as {"hex": "..."},
 * addresses that the library writes through as "out". The record is bounded: a text or
 * buffer over 4096 bytes keeps its first 4096 (whole characters) and its full length,
 * as {"text": "...", "bytes": n} or {"hex": "...", "bytes": n}, and only the newest
 * calls that fit in about 1 MB are kept. */
SLSDK_EXPORT uint32_t SLAPI SLStubCallLog(char* buffer, uint32_t size);
SLSDK_EXPORT void SLAPI SLStubClearCallLog(void);

/* The next `count` calls of the named export fail with `error` (count 0 clears it). */
SLSDK_EXPORT void SLAPI SLStubFailCalls(const char* function, int32_t error, uint32_t count);

/* Numbers given to the next created handle or session; later ones count up from there. */
SLSDK_EXPORT void SLAPI SLStubSetNextHandle(SLHANDLE handle);
SLSDK_EXPORT void SLAPI SLStubSetNextSession(SLSESSION session);

/* Delay, in milliseconds, before login and connect results are reported (default 20). */
SLSDK_EXPORT void SLAPI SLStubSetEventDelay(uint32_t milliseconds);

/* A run of events fired at one registered callback from `threads` new library threads.
 * The target's callback and user value are taken when the run starts, so a run keeps
 * calling them even after the object is destroyed or the library uninitialised: it models
 * a library thread that reports late. What each thread t (from 0) sends as its n-th event
 * (n from 0):
 *   client:  event = t * 2^24 + n
 *   remote:  value1 = t, value2 = n
 *   session: event = t, data = "n" in decimal, followed by " <fire time>" (nanoseconds
 *            on the clock of SLStubNowMicroseconds) when SL_STUB_FIRE_TIMESTAMP is
 *            set, or the run's own data with
 *            SL_STUB_FIRE_FIXED_DATA (a null address with SL_STUB_FIRE_NULL_DATA). */
enum {
  SL_STUB_TARGET_CLIENT = 1,
  SL_STUB_TARGET_CLIENT_SESSION = 2,
  SL_STUB_TARGET_REMOTE = 3,
  SL_STUB_TARGET_REMOTE_SESSION = 4
};
enum {
  SL_STUB_FIRE_TIMESTAMP = 1, /* session data carries the fire time (SLStubNowMicroseconds) */
  SL_STUB_FIRE_SERIALIZE = 2, /* callbacks of all serialised runs in one global order,
                                 kept for SLStubTakeFiredOrder */
  SL_STUB_FIRE_WAIT = 4,      /* SLStubFire returns only when every thread has finished */
  SL_STUB_FIRE_FIXED_DATA = 8, /* session data: the run's data, also when empty */
  SL_STUB_FIRE_NULL_DATA = 16  /* session data: a null address (length as given) */
};
typedef struct SLStubFiring {
  int32_t target;        /* SL_STUB_TARGET_* */
  SLHANDLE handle;       /* client or remote */
  SLSESSION session;     /* for the session targets */
  uint32_t threads;      /* 1..64 */
  uint32_t per_thread;   /* events per thread */
  uint32_t rate;         /* events per second per thread; 0 as fast as possible */
  uint32_t flags;        /* SL_STUB_FIRE_* */
  const void* data;      /* with SL_STUB_FIRE_FIXED_DATA: the data of every event */
  uint32_t length;       /* its length */
  uint32_t told_length;  /* if not 0: the length reported to the callback instead */
} SLStubFiring;

/* Starts a run; returns 0 when the target has no registered callback or the request is
 * invalid, else the run's number. */
SLSDK_EXPORT uint32_t SLAPI SLStubFire(const SLStubFiring* firing);
/* Waits until every run has finished. */
SLSDK_EXPORT void SLAPI SLStubWaitFiring(void);
/* The same for at most `milliseconds`: returns 1 when every run has finished, 0 when some
 * thread is still running (for instance blocked in a callback). */
SLSDK_EXPORT uint32_t SLAPI SLStubWaitFiringFor(uint32_t milliseconds);
/* The global order of the callbacks of serialised runs, one entry per event:
 * (run number mod 256) * 2^24 + t * 2^18 + n (n mod 2^18). Returns how many entries
 * there are; with `entries` not null copies up to `count` of them and forgets them all. */
SLSDK_EXPORT uint32_t SLAPI SLStubTakeFiredOrder(uint32_t* entries, uint32_t count);

/* The clock of the fire times (QueryPerformanceCounter, in microseconds). */
SLSDK_EXPORT double SLAPI SLStubNowMicroseconds(void);

#ifdef __cplusplus
}
#endif

#endif /* SLSDK_STUB_CONTROL_H_ */
