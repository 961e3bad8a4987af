// The argument checker. hostwerk compiles this file through its own
// util/func_callback_args_util.cpp, which names itself as the source of the messages.
#include "util/func_callback_args_util.h"

#include <cwchar>
#include <vector>

#include "cvlogger/cvlogger.h"

#ifndef ARGS_UTIL_SOURCE_FILE
#define ARGS_UTIL_SOURCE_FILE CV_WFILE
#endif

namespace VodIdo {
namespace {

constexpr wchar_t kArgsCheckFunction[] = L"VodIdo::CFuncCallbackArgsUtil::ArgsCheck";
constexpr std::uint32_t kCountErrorLine = 15;
constexpr std::uint32_t kTypeErrorLine = 60;
constexpr std::size_t kErrorTextUnits = 1024;

bool HasKind(napi_env env, napi_value value, std::int32_t kind) {
  napi_valuetype type = napi_undefined;
  if (napi_typeof(env, value, &type) != napi_ok) return false;
  switch (kind) {
    case ArgsString:
      return type == napi_string;
    case ArgsNumber:
      return type == napi_number;
    case ArgsBoolean:
      return type == napi_boolean;
    case ArgsFunction:
      return type == napi_function;
    case ArgsObject:  // every JavaScript object: plain objects, arrays and functions
      return type == napi_object || type == napi_function;
    case ArgsArray: {
      bool is_array = false;
      return napi_is_array(env, value, &is_array) == napi_ok && is_array;
    }
    default:
      return true;
  }
}

napi_value ArgumentAt(const Napi::CallbackInfo& info, std::int32_t index) {
  if (static_cast<std::size_t>(index) < info.Length()) return info[static_cast<std::size_t>(index)];
  return info.Env().Undefined();
}

bool IndexUsable(const Napi::CallbackInfo& info, std::int32_t index) {
  return static_cast<std::uint32_t>(index) <= info.Length();
}

}  // namespace

bool CFuncCallbackArgsUtil::ArgsCheck(const Napi::CallbackInfo& info,
                                      std::initializer_list<std::int32_t> kinds) {
  napi_env env = info.Env();
  if (kinds.size() != info.Length()) {
    ThrowArgsError(ARGS_UTIL_SOURCE_FILE, kArgsCheckFunction, kCountErrorLine, env,
                   L"Args Count Error!");
    return false;
  }
  std::size_t i = 0;
  for (std::int32_t kind : kinds) {
    if (!HasKind(env, info[i++], kind)) {
      ThrowArgsError(ARGS_UTIL_SOURCE_FILE, kArgsCheckFunction, kTypeErrorLine, env,
                     L"Args Type Error!");
      return false;
    }
  }
  return true;
}

bool CFuncCallbackArgsUtil::ThrowArgsError(const wchar_t* file, const wchar_t* function,
                                           std::uint32_t line, napi_env env,
                                           const wchar_t* message) {
  if (env == nullptr) return false;
  std::vector<wchar_t> text(kErrorTextUnits, L'\0');
  __mingw_snwprintf(text.data(), text.size(), L"[%ls - %ls - %u] %ls", file, function, line,
                    message);
  text.back() = L'\0';
  std::string utf8 = WideToUtf8(text.data());
  napi_throw_type_error(env, nullptr, utf8.c_str());
  return true;
}

bool CFuncCallbackArgsUtil::ValueToUtf8(napi_env env, napi_value value, std::string* out) {
  if (env == nullptr) return false;
  napi_value text = nullptr;
  if (napi_coerce_to_string(env, value, &text) != napi_ok) return false;
  std::size_t length = 0;
  if (napi_get_value_string_utf8(env, text, nullptr, 0, &length) != napi_ok) return false;
  std::string bytes(length + 1, '\0');
  if (napi_get_value_string_utf8(env, text, &bytes[0], bytes.size(), &length) != napi_ok) {
    return false;
  }
  bytes.resize(length);
  *out = std::move(bytes);
  return true;
}

bool CFuncCallbackArgsUtil::GetStringArg(const Napi::CallbackInfo& info, std::int32_t index,
                                         std::string* out) {
  if (!IndexUsable(info, index)) return false;
  return ValueToUtf8(info.Env(), ArgumentAt(info, index), out);
}

bool CFuncCallbackArgsUtil::GetInt32Arg(const Napi::CallbackInfo& info, std::int32_t index,
                                        std::int32_t* out) {
  napi_env env = info.Env();
  if (env == nullptr || !IndexUsable(info, index)) return false;
  napi_value number = nullptr;
  if (napi_coerce_to_number(env, ArgumentAt(info, index), &number) != napi_ok) return false;
  return napi_get_value_int32(env, number, out) == napi_ok;
}

}  // namespace VodIdo
