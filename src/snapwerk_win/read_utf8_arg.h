// Reads a JavaScript argument as UTF-8 text. JavaScript thread.
#pragma once

#include <napi.h>

#include <string>

// 1 when `value` is not a string (`text` untouched); otherwise 0 with `text` holding the
// string's UTF-8 form (lone surrogates become U+FFFD; an empty string gives empty text).
// Leaves no exception pending.
int ReadUtf8Arg(const Napi::Value& value, std::string* text);
