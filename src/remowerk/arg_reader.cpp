#include "arg_reader.h"

#include <cmath>

#include "handle_text.h"

namespace remowerk {
namespace {

constexpr char kWrongCount[] = "Wrong number of arguments";
constexpr char kWrongKind[] = "Wrong arguments";

bool Throw(Napi::Env env, const char* message) {
  Napi::TypeError::New(env, message).ThrowAsJavaScriptException();
  return false;
}

}  // namespace

bool ArgReader::CountIs(size_t count) {
  return info_.Length() == count || Throw(env(), kWrongCount);
}

bool ArgReader::Refuse() { return Throw(env(), kWrongKind); }

bool ArgReader::Text(size_t index, std::string* utf8) {
  if (!info_[index].IsString()) return Refuse();
  napi_value value = info_[index];
  size_t length = 0;
  if (napi_get_value_string_utf8(env(), value, nullptr, 0, &length) != napi_ok) return Refuse();
  utf8->assign(length, '\0');
  size_t copied = 0;
  if (napi_get_value_string_utf8(env(), value, &(*utf8)[0], length + 1, &copied) != napi_ok) {
    return Refuse();
  }
  utf8->resize(copied);
  return true;
}

bool ArgReader::Handle(size_t index, SLHANDLE* handle) {
  std::string text;
  if (!Text(index, &text)) return false;
  *handle = HandleFromText(text);
  return true;
}

bool ArgReader::Integer(size_t index, double low, double high, double* value) {
  if (!info_[index].IsNumber()) return Refuse();
  const double number = info_[index].As<Napi::Number>().DoubleValue();
  if (!std::isfinite(number) || std::trunc(number) != number || number < low || number > high) {
    return Refuse();
  }
  *value = number;
  return true;
}

bool ArgReader::Uint32(size_t index, uint32_t* value) {
  double number;
  if (!Integer(index, 0.0, 4294967295.0, &number)) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

bool ArgReader::Int32(size_t index, int32_t* value) {
  double number;
  if (!Integer(index, -2147483648.0, 2147483647.0, &number)) return false;
  *value = static_cast<int32_t>(number);
  return true;
}

bool ArgReader::Bool(size_t index, bool* value) {
  if (!info_[index].IsBoolean()) return Refuse();
  *value = info_[index].As<Napi::Boolean>().Value();
  return true;
}

bool ArgReader::Buffer(size_t index, BufferArg* buffer) {
  napi_value value = info_[index];
  bool is_buffer = false;
  if (napi_is_buffer(env(), value, &is_buffer) != napi_ok || !is_buffer) return Refuse();
  void* data = nullptr;
  size_t length = 0;
  if (napi_get_buffer_info(env(), value, &data, &length) != napi_ok) return Refuse();
  buffer->data = static_cast<uint8_t*>(data);
  buffer->length = length;
  return true;
}

bool ArgReader::Function(size_t index, Napi::Function* function) {
  if (!info_[index].IsFunction()) return Refuse();
  *function = info_[index].As<Napi::Function>();
  return true;
}

Napi::Value BoolResult(Napi::Env env, SLBOOL value) { return Napi::Boolean::New(env, value != 0); }

Napi::Value IntResult(Napi::Env env, int32_t value) { return Napi::Number::New(env, value); }

Napi::Value TextResult(Napi::Env env, const char* utf8) {
  return Napi::String::New(env, utf8 ? utf8 : "");
}

}  // namespace remowerk
