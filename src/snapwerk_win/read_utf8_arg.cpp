#include "read_utf8_arg.h"

int ReadUtf8Arg(napi_env env, napi_value value, std::string* text) {
  napi_valuetype kind = napi_undefined;
  if (napi_typeof(env, value, &kind) != napi_ok || kind != napi_string) return 1;
  size_t length = 0;
  if (napi_get_value_string_utf8(env, value, nullptr, 0, &length) != napi_ok) return 1;
  std::string out(length + 1, '\0');
  size_t written = 0;
  if (napi_get_value_string_utf8(env, value, &out[0], out.size(), &written) != napi_ok) return 1;
  out.resize(written);
  *text = std::move(out);
  return 0;
}
