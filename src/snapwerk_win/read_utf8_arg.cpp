#include "read_utf8_arg.h"

#include <utility>

int ReadUtf8Arg(const Napi::Value& value, std::string* text) {
  if (!value.IsString()) return 1;
  std::string utf8 = value.As<Napi::String>().Utf8Value();
  Napi::Env env = value.Env();
  if (env.IsExceptionPending()) {
    env.GetAndClearPendingException();  // a wrong argument returns silently
    return 1;
  }
  *text = std::move(utf8);
  return 0;
}
