#include "im_module/crash_record.h"

#include <json/json.h>

#include <cctype>
#include <memory>
#include <sstream>

namespace VodIdo {
namespace {

// A file value that stands in for the time part while the record is prepared.
constexpr char kTimePartStandIn[] = "00000000_000000.dmp";
constexpr char kLogTimeMember[] = "\",\n      \"logTime\" : \"";

// jsoncpp's styled writer lays the record out (three-space indentation, " : ", members
// sorted, a closing line break). It writes every non-ASCII character as a \u escape and
// the digits of all \u escapes in lower case.
std::string StyledJson(const Json::Value& root) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::StyledWriter writer;
#pragma GCC diagnostic pop
  return writer.write(root);
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at `at`, or -1.
long ReadHex4(const std::string& s, std::size_t at) {
  if (at + 4 > s.size()) return -1;
  long value = 0;
  for (std::size_t k = at; k < at + 4; ++k) {
    int digit = HexValue(s[k]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void AppendUtf8(std::string* out, unsigned long cp) {
  if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  *out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The record keeps text as its UTF-8 bytes and writes control bytes as \u with upper-case
// digits. Every backslash in the writer's text starts an escape, so a walk from the left
// meets exactly the escapes: those of non-ASCII characters (surrogate pairs included) become
// UTF-8 bytes again, those of control bytes get upper-case digits, the rest stay.
std::string KeepUtf8AndUpperCaseEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    long cp = text[i + 1] == 'u' ? ReadHex4(text, i + 2) : -1;
    if (cp < 0) {  // a two-character escape
      out += text[i];
      out += text[++i];
      continue;
    }
    std::size_t used = 6;
    if (cp >= 0xD800 && cp <= 0xDBFF && text.compare(i + 6, 2, "\\u") == 0) {
      long low = ReadHex4(text, i + 8);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        used = 12;
      }
    }
    if (cp < 0x80) {
      out += "\\u";
      for (std::size_t k = i + 2; k < i + 6; ++k) {
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(text[k])));
      }
    } else {
      AppendUtf8(&out, static_cast<unsigned long>(cp));
    }
    i += used - 1;
  }
  return out;
}

std::string ToCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace

std::string UpToNul(const std::string& value) { return std::string(value.c_str()); }

std::string FormatCrashRecord(const DumpInfo& info, const std::string& dump_path_utf8,
                              const std::string& log_time) {
  Json::Value crash(Json::objectValue);
  crash["accid"] = UpToNul(info.accid);
  crash["appVersion"] = UpToNul(info.appVersion);
  crash["channel"] = "PC";
  crash["companyId"] = UpToNul(info.companyId);
  crash["file"] = UpToNul(dump_path_utf8);
  crash["logTime"] = log_time;
  crash["logType"] = "crash";
  crash["mobile"] = UpToNul(info.mobile);
  crash["userId"] = UpToNul(info.userId);
  Json::Value root(Json::objectValue);
  root["crash"] = crash;
  // The record stream adds one more line break after the writer's text.
  return ToCrLf(KeepUtf8AndUpperCaseEscapes(StyledJson(root)) + "\n");
}

CrashRecordTemplate PrepareCrashRecord(const DumpInfo& info,
                                       const std::string& dump_path_prefix_utf8) {
  std::string prefix = UpToNul(dump_path_prefix_utf8);
  std::string text = FormatCrashRecord(info, prefix + kTimePartStandIn, "0");
  // Values hold no raw line break (the writer escapes it), so the logTime member line is
  // found only where the writer put it; the file value's time part ends right before it.
  const std::string marker = ToCrLf(kLogTimeMember);
  std::size_t at = text.find(marker);
  std::size_t log_time_begin = at + marker.size();
  CrashRecordTemplate parts;
  parts.head = text.substr(0, at - kDumpTimePartLength);
  parts.middle = text.substr(at, log_time_begin - at);
  parts.tail = text.substr(log_time_begin + 1);  // after the stand-in "0"
  return parts;
}

}  // namespace VodIdo
