// Checks the arguments of the addons' JavaScript functions and turns them into native
// values; every failure throws a JavaScript TypeError "[file - function - line] message".
//
// Called only on the JavaScript thread, inside the JavaScript function whose arguments are
// checked. A false result means a TypeError is pending (unless there was no environment)
// and the function must return at once without changing any state.
#ifndef CRASHWERK_UTIL_FUNC_CALLBACK_ARGS_UTIL_H_
#define CRASHWERK_UTIL_FUNC_CALLBACK_ARGS_UTIL_H_

#include <napi.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace VodIdo {

// The kind one argument must have. Any other code accepts every value.
enum ArgsType : std::int32_t {
  ArgsString = 1,
  ArgsNumber = 2,
  ArgsBoolean = 3,
  ArgsFunction = 4,
  ArgsObject = 5,
  ArgsArray = 6,
};

class CFuncCallbackArgsUtil {
 public:
  // True when the call has exactly one argument per code and each has its code's kind.
  // Otherwise throws "Args Count Error!" (a wrong count, reported before any kind) or
  // "Args Type Error!" (the first wrong kind only).
  static bool ArgsCheck(const Napi::CallbackInfo& info, std::initializer_list<std::int32_t> kinds);

  // Throws TypeError("[file - function - line] message"); false (nothing thrown) without env.
  static bool ThrowArgsError(const wchar_t* file, const wchar_t* function, std::uint32_t line,
                             napi_env env, const wchar_t* message);

  // The value's string form as UTF-8; false without env or when it has no string form.
  static bool ValueToUtf8(napi_env env, napi_value value, std::string* out);

  // The string form of argument `index` (undefined when index equals the count); false when
  // the index lies beyond the count (a negative index too).
  static bool GetStringArg(const Napi::CallbackInfo& info, std::int32_t index, std::string* out);

  // Argument `index` converted with ToInt32; false as for GetStringArg.
  static bool GetInt32Arg(const Napi::CallbackInfo& info, std::int32_t index, std::int32_t* out);
};

}  // namespace VodIdo

#endif  // CRASHWERK_UTIL_FUNC_CALLBACK_ARGS_UTIL_H_
