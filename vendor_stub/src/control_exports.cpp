// Test-control exports of the stand-in (slsdk_stub_control.h). Not part of the vendor
// interface; only the test probe addon calls them.
#include <cstring>
#include <string>

#include "api_call.h"
#include "call_log.h"
#include "firing.h"
#include "library.h"
#include "slsdk_stub_control.h"

extern "C" {

uint32_t SLAPI SLStubCallLog(char* buffer, uint32_t size) {
  const std::string json = slstub::CallLog::Instance().Json();
  if (buffer && size) {
    const size_t copied = json.size() < size - 1 ? json.size() : size - 1;
    std::memcpy(buffer, json.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<uint32_t>(json.size());
}

void SLAPI SLStubClearCallLog(void) { slstub::CallLog::Instance().Clear(); }

void SLAPI SLStubFailCalls(const char* function, int32_t error, uint32_t count) {
  if (function) slstub::InjectFailure(function, error, count);
}

void SLAPI SLStubSetNextHandle(SLHANDLE handle) {
  slstub::Library::Instance().SetNextHandle(handle);
}

void SLAPI SLStubSetNextSession(SLSESSION session) {
  slstub::Library::Instance().SetNextSession(session);
}

void SLAPI SLStubSetEventDelay(uint32_t milliseconds) {
  slstub::Library::Instance().SetEventDelay(milliseconds);
}

uint32_t SLAPI SLStubFire(const SLStubFiring* firing) {
  if (!firing) return 0;
  try {
    return slstub::FiringRuns::Instance().Start(*firing);
  } catch (...) {
    return 0;
  }
}

void SLAPI SLStubWaitFiring(void) { slstub::FiringRuns::Instance().WaitAll(); }

uint32_t SLAPI SLStubWaitFiringFor(uint32_t milliseconds) {
  return slstub::FiringRuns::Instance().WaitAllFor(milliseconds) ? 1 : 0;
}

uint32_t SLAPI SLStubTakeFiredOrder(uint32_t* entries, uint32_t count) {
  return slstub::FiringRuns::Instance().TakeFiredOrder(entries, count);
}

double SLAPI SLStubNowMicroseconds(void) { return slstub::NowMicroseconds(); }

}  // extern "C"
