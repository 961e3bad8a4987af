#include "ui/control/rtf_reader.h"

#include <windows.h>

#include <cctype>
#include <cstdlib>
#include <map>

namespace ui {
namespace {

struct FontEntry {
  std::wstring face;
  int charset = DEFAULT_CHARSET;
};

struct GroupState {
  RtfCharStyle style;
  int font = -1;
  int unicode_skip = 1;
  enum Destination { kText, kSkip, kFontTable, kColourTable } destination = kText;
};

UINT CodePageOfCharset(int charset, UINT fallback) {
  switch (charset) {
    case 128: return 932;   // Shift-JIS
    case 129: return 949;   // Hangul
    case 134: return 936;   // GB2312
    case 136: return 950;   // Big5
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 0: return 1252;
    default: return fallback;
  }
}

bool IsSkippedDestination(const std::string& word) {
  static const char* const kSkipped[] = {
      "stylesheet", "info", "pict", "header", "footer", "headerl", "headerr", "headerf", "footerl",
      "footerr", "footerf", "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl",
      "themedata", "colorschememapping", "latentstyles", "datastore", "fldinst", "object",
      "nonshppict", "filetbl", "revtbl", "mmathPr", "pgdsctbl", "footnote", "annotation"};
  for (const char* s : kSkipped) {
    if (word == s) return true;
  }
  return false;
}

class RtfParser {
 public:
  RtfParser(std::string_view data, RtfDocument* out) : data_(data), out_(out) {}

  void Run() {
    stack_.push_back(GroupState{});
    while (pos_ < data_.size()) {
      char c = data_[pos_];
      if (c == '{') {
        Flush();
        ++pos_;
        stack_.push_back(stack_.back());
        pending_star_ = false;
      } else if (c == '}') {
        Flush();
        ++pos_;
        if (Top().destination == GroupState::kFontTable) EndFontEntry();
        if (stack_.size() > 1) stack_.pop_back();
      } else if (c == '\\') {
        ControlSequence();
      } else if (c == '\r' || c == '\n') {
        ++pos_;
      } else {
        ++pos_;
        PlainByte(static_cast<unsigned char>(c));
      }
    }
    Flush();
  }

 private:
  GroupState& Top() { return stack_.back(); }

  void PlainByte(unsigned char byte) {
    GroupState& g = Top();
    if (g.destination == GroupState::kFontTable) {
      if (byte == ';') EndFontEntry();
      else font_name_bytes_.push_back(static_cast<char>(byte));
      return;
    }
    if (g.destination == GroupState::kColourTable) {
      if (byte == ';') {
        colours_.push_back(colour_set_ ? (0xFF000000u | (red_ << 16) | (green_ << 8) | blue_) : kNoColour);
        red_ = green_ = blue_ = 0;
        colour_set_ = false;
      }
      return;
    }
    if (g.destination != GroupState::kText) return;
    if (skip_after_unicode_ > 0) {
      --skip_after_unicode_;
      return;
    }
    pending_bytes_.push_back(static_cast<char>(byte));
  }

  UINT CurrentCodePage() {
    auto it = fonts_.find(Top().font);
    if (it != fonts_.end()) return CodePageOfCharset(it->second.charset, code_page_);
    return code_page_;
  }

  void Flush() {
    if (pending_bytes_.empty()) return;
    UINT cp = CurrentCodePage();
    int n = MultiByteToWideChar(cp, 0, pending_bytes_.data(), static_cast<int>(pending_bytes_.size()), nullptr, 0);
    if (n <= 0) {
      cp = 1252;
      n = MultiByteToWideChar(cp, 0, pending_bytes_.data(), static_cast<int>(pending_bytes_.size()), nullptr, 0);
    }
    if (n > 0) {
      std::wstring wide(static_cast<size_t>(n), L'\0');
      MultiByteToWideChar(cp, 0, pending_bytes_.data(), static_cast<int>(pending_bytes_.size()), wide.data(), n);
      for (wchar_t ch : wide) Emit(ch);
    }
    pending_bytes_.clear();
  }

  void Emit(wchar_t ch) {
    uint16_t style = StyleIndex(Top().style);
    out_->text.push_back(ch);
    out_->style_of.push_back(style);
  }

  uint16_t StyleIndex(const RtfCharStyle& style) {
    for (size_t i = 0; i < out_->styles.size(); ++i) {
      if (out_->styles[i] == style) return static_cast<uint16_t>(i);
    }
    if (out_->styles.size() >= 0xFFFF) return 0;
    out_->styles.push_back(style);
    return static_cast<uint16_t>(out_->styles.size() - 1);
  }

  void EndFontEntry() {
    if (font_number_ >= 0 || !font_name_bytes_.empty()) {
      // Trim blanks; the name is in the table's own code page (ASCII in practice).
      std::string name = font_name_bytes_;
      while (!name.empty() && name.back() == ' ') name.pop_back();
      while (!name.empty() && name.front() == ' ') name.erase(name.begin());
      FontEntry& entry = fonts_[font_number_];
      entry.charset = font_charset_;
      int n = MultiByteToWideChar(CodePageOfCharset(font_charset_, code_page_), 0, name.data(),
                                  static_cast<int>(name.size()), nullptr, 0);
      entry.face.assign(n > 0 ? n : 0, L'\0');
      if (n > 0) {
        MultiByteToWideChar(CodePageOfCharset(font_charset_, code_page_), 0, name.data(),
                            static_cast<int>(name.size()), entry.face.data(), n);
      }
    }
    font_name_bytes_.clear();
    font_number_ = -1;
    font_charset_ = DEFAULT_CHARSET;
  }

  void ControlSequence() {
    ++pos_;  // backslash
    if (pos_ >= data_.size()) return;
    char c = data_[pos_];
    if (!std::isalpha(static_cast<unsigned char>(c))) {
      ++pos_;
      switch (c) {
        case '\\': case '{': case '}': PlainByte(static_cast<unsigned char>(c)); break;
        case '\'': {
          if (pos_ + 2 <= data_.size()) {
            char hex[3] = {data_[pos_], data_[pos_ + 1], 0};
            pos_ += 2;
            PlainByte(static_cast<unsigned char>(std::strtoul(hex, nullptr, 16)));
          }
          break;
        }
        case '~': Flush(); if (Top().destination == GroupState::kText) Emit(0x00A0); break;
        case '_': Flush(); if (Top().destination == GroupState::kText) Emit(0x2011); break;
        case '*': pending_star_ = true; break;
        case '\r': case '\n': Flush(); if (Top().destination == GroupState::kText) Emit(L'\n'); break;
        default: break;
      }
      return;
    }
    size_t word_begin = pos_;
    while (pos_ < data_.size() && std::isalpha(static_cast<unsigned char>(data_[pos_]))) ++pos_;
    std::string word(data_.substr(word_begin, pos_ - word_begin));
    bool has_param = false;
    long param = 0;
    if (pos_ < data_.size() && (data_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(data_[pos_])))) {
      size_t num_begin = pos_;
      ++pos_;
      while (pos_ < data_.size() && std::isdigit(static_cast<unsigned char>(data_[pos_]))) ++pos_;
      param = std::strtol(std::string(data_.substr(num_begin, pos_ - num_begin)).c_str(), nullptr, 10);
      has_param = true;
    }
    if (pos_ < data_.size() && data_[pos_] == ' ') ++pos_;
    Word(word, has_param, param);
  }

  void Word(const std::string& word, bool has_param, long param) {
    GroupState& g = Top();
    if (pending_star_) {
      pending_star_ = false;
      Flush();
      g.destination = GroupState::kSkip;
      return;
    }
    if (g.destination == GroupState::kFontTable) {
      if (word == "f") {
        if (font_number_ >= 0 || !font_name_bytes_.empty()) EndFontEntry();
        font_number_ = static_cast<int>(param);
      } else if (word == "fcharset") {
        font_charset_ = static_cast<int>(param);
      }
      return;
    }
    if (g.destination == GroupState::kColourTable) {
      if (word == "red") red_ = static_cast<uint32_t>(param & 0xFF), colour_set_ = true;
      else if (word == "green") green_ = static_cast<uint32_t>(param & 0xFF), colour_set_ = true;
      else if (word == "blue") blue_ = static_cast<uint32_t>(param & 0xFF), colour_set_ = true;
      return;
    }
    if (word == "fonttbl") {
      Flush();
      g.destination = GroupState::kFontTable;
      return;
    }
    if (word == "colortbl") {
      Flush();
      g.destination = GroupState::kColourTable;
      return;
    }
    if (IsSkippedDestination(word)) {
      Flush();
      g.destination = GroupState::kSkip;
      return;
    }
    if (g.destination != GroupState::kText) return;
    if (word == "ansicpg" && has_param) {
      code_page_ = static_cast<UINT>(param);
    } else if (word == "u" && has_param) {
      Flush();
      Emit(static_cast<wchar_t>(param < 0 ? param + 65536 : param));
      skip_after_unicode_ = g.unicode_skip;
    } else if (word == "uc" && has_param) {
      g.unicode_skip = static_cast<int>(std::max(0L, param));
    } else if (word == "par" || word == "line" || word == "sect" || word == "page") {
      Flush();
      Emit(L'\n');
    } else if (word == "tab") {
      Flush();
      Emit(L'\t');
    } else if (word == "emdash" || word == "endash" || word == "bullet" || word == "lquote" ||
               word == "rquote" || word == "ldblquote" || word == "rdblquote") {
      Flush();
      Emit(word == "emdash" ? 0x2014 : word == "endash" ? 0x2013 : word == "bullet" ? 0x2022
           : word == "lquote" ? 0x2018 : word == "rquote" ? 0x2019 : word == "ldblquote" ? 0x201C : 0x201D);
    } else if (word == "b") {
      Flush();
      g.style.bold = !has_param || param != 0;
    } else if (word == "i") {
      Flush();
      g.style.italic = !has_param || param != 0;
    } else if (word == "ul") {
      Flush();
      g.style.underline = !has_param || param != 0;
    } else if (word == "ulnone") {
      Flush();
      g.style.underline = false;
    } else if (word == "fs" && has_param) {
      Flush();
      // Half points to pixels at 96 dots per inch.
      g.style.size_px = static_cast<int>((param * 96 + 72) / 144);
    } else if (word == "f" && has_param) {
      Flush();
      g.font = static_cast<int>(param);
      auto it = fonts_.find(g.font);
      g.style.face = it != fonts_.end() ? it->second.face : std::wstring();
    } else if (word == "cf" && has_param) {
      Flush();
      g.style.colour = param > 0 && static_cast<size_t>(param) < colours_.size() ? colours_[param] : kNoColour;
    } else if (word == "plain") {
      Flush();
      g.style = RtfCharStyle{};
      g.font = -1;
    }
  }

  std::string_view data_;
  RtfDocument* out_;
  size_t pos_ = 0;
  std::vector<GroupState> stack_;
  std::string pending_bytes_;
  int skip_after_unicode_ = 0;
  bool pending_star_ = false;
  UINT code_page_ = 1252;
  std::map<int, FontEntry> fonts_;
  std::string font_name_bytes_;
  int font_number_ = -1;
  int font_charset_ = DEFAULT_CHARSET;
  std::vector<Colour> colours_;
  uint32_t red_ = 0, green_ = 0, blue_ = 0;
  bool colour_set_ = false;
};

}  // namespace

bool ParseRtf(std::string_view data, RtfDocument* out) {
  *out = RtfDocument{};
  size_t start = 0;
  while (start < data.size() && (data[start] == ' ' || data[start] == '\r' || data[start] == '\n')) ++start;
  if (data.substr(start, 5) != "{\\rtf") return false;
  RtfParser(data.substr(start), out).Run();
  return true;
}

}  // namespace ui
