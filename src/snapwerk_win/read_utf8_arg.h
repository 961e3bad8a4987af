// Reads a JavaScript argument as UTF-8 text. JavaScript thread.
#pragma once

#include <node_api.h>

#include <string>

// 1 when `value` is not a string (`text` untouched); otherwise 0 with `text` holding the
// string's UTF-8 form (lone surrogates become U+FFFD; an empty string gives empty text).
int ReadUtf8Arg(napi_env env, napi_value value, std::string* text);
