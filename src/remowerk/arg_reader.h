// Reads and checks the arguments of one call of a module function (JavaScript thread).
//
// Each reader checks one argument's kind and converts it; on a wrong kind it throws the
// JavaScript TypeError "Wrong arguments" and returns false, so a function checks its
// arguments in order and returns at the first false with exactly one error pending.
// Kinds: "string" (a primitive string), "uint32" and "int32" (a number holding an
// integer in range), "bool", "buffer" (what the host takes for a Buffer), "function".
#pragma once

#include <napi.h>

#include <cstdint>
#include <string>

#include "slsdk.h"

namespace remowerk {

struct BufferArg {
  uint8_t* data = nullptr;
  size_t length = 0;
};

class ArgReader {
 public:
  explicit ArgReader(const Napi::CallbackInfo& info) : info_(info) {}

  Napi::Env env() const { return info_.Env(); }

  // Throws "Wrong number of arguments" unless exactly `count` arguments were given.
  bool CountIs(size_t count);

  bool Handle(size_t index, SLHANDLE* handle);  // decimal text, read by HandleFromText
  bool Uint32(size_t index, uint32_t* value);
  bool Int32(size_t index, int32_t* value);
  bool Bool(size_t index, bool* value);
  bool Text(size_t index, std::string* utf8);
  bool Buffer(size_t index, BufferArg* buffer);
  bool Function(size_t index, Napi::Function* function);

  // Refuses an argument that has the right kind but cannot be used safely (a buffer
  // shorter than what the call reads or writes, a parent that is not a window):
  // throws "Wrong arguments" and returns false.
  bool Refuse();

 private:
  bool Integer(size_t index, double low, double high, double* value);

  const Napi::CallbackInfo& info_;
};

// For a function's result after Refuse: undefined, with the TypeError pending.
inline Napi::Value Refused(ArgReader& args) {
  args.Refuse();
  return Napi::Value();
}

// Results from vendor values.
Napi::Value BoolResult(Napi::Env env, SLBOOL value);
Napi::Value IntResult(Napi::Env env, int32_t value);
Napi::Value TextResult(Napi::Env env, const char* utf8);  // null gives ""

}  // namespace remowerk
