// Test-only addon: raises real access violations, so the crash tests can watch the crash
// filter at work. Each function first writes the id of the thread that is about to crash to
// the file named by its argument (ASCII path), so a test can check that the dump names it.
#include <napi.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

void NoteThread(const std::string& file) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) return;
  std::fprintf(out, "%lu", static_cast<unsigned long>(GetCurrentThreadId()));
  std::fclose(out);
}

// The address comes from memory at run time, so the compiler cannot drop or rewrite the
// faulting store.
volatile std::uintptr_t g_nowhere = 0;

[[gnu::noinline]] void WriteThroughNull() {
  *reinterpret_cast<volatile int*>(g_nowhere) = 0x2A;
}

std::string PathArg(const Napi::CallbackInfo& info) {
  return info.Length() > 0 && info[0].IsString() ? info[0].As<Napi::String>().Utf8Value()
                                                 : std::string("thread.txt");
}

Napi::Value CrashOnJsThread(const Napi::CallbackInfo& info) {
  NoteThread(PathArg(info));
  WriteThroughNull();
  return info.Env().Undefined();
}

Napi::Value CrashOnOtherThread(const Napi::CallbackInfo& info) {
  std::string file = PathArg(info);
  std::thread crasher([file] {
    NoteThread(file);
    WriteThroughNull();
  });
  crasher.join();
  return info.Env().Undefined();
}

// Several threads crash at the same moment: one writer, one dump.
Napi::Value CrashOnManyThreads(const Napi::CallbackInfo& info) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::vector<std::thread> crashers;
  for (int i = 0; i < 4; ++i) {
    crashers.emplace_back([go] {
      WaitForSingleObject(go, INFINITE);
      WriteThroughNull();
    });
  }
  Sleep(50);
  SetEvent(go);
  for (auto& t : crashers) t.join();
  return info.Env().Undefined();
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
// Frames well below a page: the overflow then faults near the top of the guard page, where
// Wine's x86_64 loader still has room to raise the exception (with page-sized frames it
// ends the thread silently instead).
[[gnu::noinline]] int Recurse(volatile int depth) {
  volatile char pad[256];
  pad[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + pad[0];
}
#pragma GCC diagnostic pop

// Exhausts the stack of a thread: the filter then runs with almost no stack left.
Napi::Value OverflowStack(const Napi::CallbackInfo& info) {
  std::string file = PathArg(info);
  std::thread crasher([file] {
    NoteThread(file);
    Recurse(0);
  });
  crasher.join();
  return info.Env().Undefined();
}

// Loads the DLL named by the second argument, whose entry point crashes: the filter then
// runs while this thread holds the loader lock.
Napi::Value CrashInDllEntry(const Napi::CallbackInfo& info) {
  NoteThread(PathArg(info));
  std::u16string dll = info[1].As<Napi::String>().Utf16Value();
  LoadLibraryW(reinterpret_cast<const wchar_t*>(dll.c_str()));
  return info.Env().Undefined();
}

// Crashes while this thread holds the process heap's lock, as a crash inside the heap
// does: any other thread that allocates from it waits for ever.
Napi::Value CrashHoldingHeap(const Napi::CallbackInfo& info) {
  NoteThread(PathArg(info));
  HeapLock(GetProcessHeap());
  WriteThroughNull();
  return info.Env().Undefined();
}

Napi::Object Init(Napi::Env env, Napi::Object exports) {
  exports.Set("crashOnJsThread", Napi::Function::New(env, CrashOnJsThread));
  exports.Set("crashOnOtherThread", Napi::Function::New(env, CrashOnOtherThread));
  exports.Set("crashOnManyThreads", Napi::Function::New(env, CrashOnManyThreads));
  exports.Set("overflowStack", Napi::Function::New(env, OverflowStack));
  exports.Set("crashInDllEntry", Napi::Function::New(env, CrashInDllEntry));
  exports.Set("crashHoldingHeap", Napi::Function::New(env, CrashHoldingHeap));
  return exports;
}

}  // namespace

NODE_API_MODULE(crash_trigger, Init)
