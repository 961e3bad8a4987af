#include "ui/core/text_layout.h"

#include <cwchar>

#include "ui/core/global_manager.h"

namespace ui {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }
bool IsLineBreak(wchar_t c) { return c == L'\n'; }
bool IsInvisible(wchar_t c) { return c == L'\n' || c == L'\r' || c == L'\t'; }
bool IsWide(wchar_t c) { return c >= 0x2E80; }

bool IsClosingPunctuation(wchar_t c) {
  static const wchar_t kClosing[] = L",.;:?!)]}%\x3001\x3002\xFF0C\xFF1B\xFF1A\xFF1F\xFF01\xFF09\x300B\x300D\x300F\x3011\x201D\x2019";
  return std::wcschr(kClosing, c) != nullptr && c != 0;
}

bool IsOpeningPunctuation(wchar_t c) {
  static const wchar_t kOpening[] = L"([{\xFF08\x300A\x300C\x300E\x3010\x201C\x2018";
  return std::wcschr(kOpening, c) != nullptr && c != 0;
}

// May a line end after text[i]?
bool CanBreakAfter(const std::wstring& text, size_t i) {
  wchar_t c = text[i];
  if (i + 1 >= text.size()) return true;
  wchar_t next = text[i + 1];
  if (IsClosingPunctuation(next)) return false;
  if (IsBlank(c) || c == L'-' || c == L'/' || c == L'\\') return true;
  if (IsOpeningPunctuation(c)) return false;
  return IsWide(c) || IsWide(next);
}

}  // namespace

void TextLayout::Build(const std::wstring& text, const TextFormat& format, int wrap_width) {
  Build(text, {}, {format}, wrap_width);
}

void TextLayout::Build(const std::wstring& text, const std::vector<uint16_t>& format_of,
                       const std::vector<TextFormat>& formats, int wrap_width) {
  text_ = text;
  format_of_ = format_of;
  if (format_of_.size() != text_.size()) format_of_.assign(text_.size(), 0);
  formats_ = formats;
  if (formats_.empty()) formats_.push_back(TextFormat{});
  for (auto& f : formats_) {
    if (!f.font) f.font = GlobalManager::DefaultFont();
  }
  Measure();
  BreakLines(wrap_width);
}

const TextFormat& TextLayout::FormatOf(size_t index) const {
  size_t f = index < format_of_.size() ? format_of_[index] : 0;
  if (f >= formats_.size()) f = 0;
  return formats_[f];
}

void TextLayout::Measure() {
  advance_.assign(text_.size(), 0);
  HDC dc = MeasureDc();
  size_t i = 0;
  std::vector<int> extents;
  while (i < text_.size()) {
    // A run: same format, no invisible characters.
    if (IsInvisible(text_[i])) {
      if (text_[i] == L'\t') {
        Font* font = FormatOf(i).font;
        advance_[i] = font ? font->metrics().tmAveCharWidth * 4 : 16;
      }
      ++i;
      continue;
    }
    size_t j = i + 1;
    uint16_t f = format_of_[i];
    while (j < text_.size() && format_of_[j] == f && !IsInvisible(text_[j])) ++j;
    Font* font = FormatOf(i).font;
    if (font) {
      nbase::win::ScopedSelectObject select(dc, font->handle());
      int count = static_cast<int>(j - i);
      extents.assign(count, 0);
      SIZE size{};
      if (GetTextExtentExPointW(dc, text_.data() + i, count, 0, nullptr, extents.data(), &size)) {
        int previous = 0;
        for (int k = 0; k < count; ++k) {
          advance_[i + k] = extents[k] - previous;
          previous = extents[k];
        }
      }
    }
    i = j;
  }
}

void TextLayout::BreakLines(int wrap_width) {
  lines_.clear();
  extent_ = {};
  size_t pos = 0;
  const size_t n = text_.size();
  int top = 0;
  auto metrics_at = [&](size_t index, int* height, int* ascent) {
    Font* font = FormatOf(index).font;
    if (!font) return;
    *height = std::max<int>(*height, font->metrics().tmHeight);
    *ascent = std::max<int>(*ascent, font->metrics().tmAscent);
  };
  while (true) {
    size_t para_end = pos;
    while (para_end < n && !IsLineBreak(text_[para_end])) ++para_end;
    size_t line_begin = pos;
    do {
      size_t i = line_begin;
      int width = 0;
      size_t last_break = std::wstring::npos;
      while (i < para_end) {
        int w = advance_[i];
        if (wrap_width > 0 && i > line_begin && width + w > wrap_width && !IsBlank(text_[i])) break;
        width += w;
        if (CanBreakAfter(text_, i)) last_break = i + 1;
        ++i;
      }
      size_t line_end = i;
      if (i < para_end && last_break != std::wstring::npos && last_break > line_begin) line_end = last_break;
      Line line;
      line.begin = line_begin;
      line.end = line_end;
      line.next = line_end;
      size_t visible_end = line_end;
      while (visible_end > line_begin && (IsBlank(text_[visible_end - 1]) || text_[visible_end - 1] == L'\r')) {
        --visible_end;
      }
      for (size_t k = line_begin; k < visible_end; ++k) line.width += advance_[k];
      for (size_t k = line_begin; k < line_end; ++k) metrics_at(k, &line.height, &line.ascent);
      if (line.height == 0) {
        size_t probe = line_begin < n ? line_begin : (line_begin > 0 ? line_begin - 1 : 0);
        metrics_at(probe, &line.height, &line.ascent);
        if (line.height == 0) line.height = 16, line.ascent = 13;
      }
      line.top = top;
      top += line.height;
      lines_.push_back(line);
      extent_.cx = std::max(extent_.cx, line.width);
      line_begin = line_end;
    } while (line_begin < para_end);
    if (para_end >= n) break;
    lines_.back().next = para_end + 1;  // the '\n' belongs to the line before it
    pos = para_end + 1;
  }
  extent_.cy = top;
}

size_t TextLayout::LineOfIndex(size_t index) const {
  size_t found = 0;
  for (size_t l = 0; l < lines_.size(); ++l) {
    if (lines_[l].begin <= index) found = l;
    else break;
  }
  // A wrapped line's end is the next line's start; keep the caret on the next line.
  return found;
}

int TextLayout::XOfIndex(size_t index) const {
  if (lines_.empty()) return 0;
  const Line& line = lines_[LineOfIndex(index)];
  int x = 0;
  for (size_t k = line.begin; k < index && k < line.end; ++k) x += advance_[k];
  return x;
}

size_t TextLayout::IndexOnLineAtX(size_t l, int x) const {
  if (lines_.empty()) return 0;
  if (l >= lines_.size()) l = lines_.size() - 1;
  const Line& line = lines_[l];
  int cursor = 0;
  size_t k = line.begin;
  size_t last = line.end;
  // A wrapped line (no '\n' after it) cannot put the caret behind its last character:
  // that position belongs to the next line.
  bool wrapped = line.next == line.end && line.end < text_.size();
  if (wrapped && last > line.begin) --last;
  while (k < last) {
    int w = advance_[k];
    if (x < cursor + w / 2) break;
    cursor += w;
    ++k;
  }
  return k;
}

size_t TextLayout::IndexAtPoint(int x, int y) const {
  if (lines_.empty()) return 0;
  size_t l = 0;
  while (l + 1 < lines_.size() && y >= lines_[l].top + lines_[l].height) ++l;
  return IndexOnLineAtX(l, x);
}

int TextLayout::AlignOffset(const Line& line, int box_width, TextAlign align) const {
  switch (align) {
    case TextAlign::kCenter:
      return (box_width - line.width) / 2;
    case TextAlign::kRight:
      return box_width - line.width;
    default:
      return 0;
  }
}

void TextLayout::Draw(Gdiplus::Graphics& g, POINT origin, int box_width, TextAlign align,
                      const Rect& clip, size_t sel_begin, size_t sel_end, Colour sel_colour) const {
  std::vector<Gdiplus::PointF> positions;
  for (const Line& line : lines_) {
    int line_top = origin.y + line.top;
    if (line_top >= clip.bottom) break;
    if (line_top + line.height <= clip.top) continue;
    int x0 = origin.x + AlignOffset(line, box_width, align);
    int baseline = line_top + line.ascent;
    if (sel_end > sel_begin && sel_colour) {
      int x = x0;
      for (size_t k = line.begin; k < line.next && k < text_.size(); ++k) {
        int w = k < line.end ? advance_[k] : 4;  // show a selected line break as a sliver
        if (k >= sel_begin && k < sel_end) {
          Gdiplus::SolidBrush brush{Gdiplus::Color(sel_colour)};
          g.FillRectangle(&brush, x, line_top, std::max(w, 1), line.height);
        }
        x += w;
      }
    }
    size_t k = line.begin;
    int x = x0;
    while (k < line.end) {
      if (IsInvisible(text_[k]) || IsBlank(text_[k])) {
        x += advance_[k];
        ++k;
        continue;
      }
      size_t run_end = k + 1;
      while (run_end < line.end && format_of_[run_end] == format_of_[k] && !IsInvisible(text_[run_end]) &&
             !IsBlank(text_[run_end])) {
        ++run_end;
      }
      const TextFormat& format = FormatOf(k);
      positions.clear();
      int run_x = x;
      for (size_t r = k; r < run_end; ++r) {
        positions.emplace_back(static_cast<Gdiplus::REAL>(run_x), static_cast<Gdiplus::REAL>(baseline));
        run_x += advance_[r];
      }
      if (format.font && format.font->gdiplus()) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(format.colour)};
        g.DrawDriverString(reinterpret_cast<const UINT16*>(text_.data() + k), static_cast<INT>(run_end - k),
                           format.font->gdiplus(), &brush, positions.data(),
                           Gdiplus::DriverStringOptionsCmapLookup, nullptr);
        if (format.font->desc().underline) {
          Gdiplus::SolidBrush line_brush{Gdiplus::Color(format.colour)};
          g.FillRectangle(&line_brush, x, baseline + 1, run_x - x, 1);
        }
      }
      x = run_x;
      k = run_end;
    }
  }
}

int TextLayout::MeasureWidth(const std::wstring& text, Font* font) {
  TextLayout layout;
  TextFormat format;
  format.font = font;
  layout.Build(text, format, 0);
  return layout.Extent().cx;
}

}  // namespace ui
