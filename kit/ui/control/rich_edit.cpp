#include "ui/control/rich_edit.h"

#include <imm.h>
#include <richedit.h>

#include <cwctype>

#include "base/win/scoped_handle.h"
#include "ui/core/global_manager.h"
#include "ui/core/language_table.h"
#include "ui/core/render.h"
#include "ui/window/window.h"

namespace ui {
namespace {

// Streamed content beyond this is refused (the stream reports an error).
constexpr size_t kMaxStreamBytes = 64u << 20;

std::wstring NormaliseNewlines(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (c == L'\r') {
      out.push_back(L'\n');
      if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

int CharClass(wchar_t c) {
  if (c == L' ' || c == L'\t' || c == 0x3000) return 0;
  if (c == L'\n') return 3;
  if (std::iswalnum(c) || c == L'_' || c >= 0x2E80) return 1;
  return 2;
}

bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool ControlDown() { return GetKeyState(VK_CONTROL) < 0; }

}  // namespace

RichEdit::RichEdit() {
  SetKeyboardEnabled(true);
  formats_.push_back(Format{});
}

RichEdit::~RichEdit() {
  if (OwnerWindow()) OwnerWindow()->StopTimersOf(this);
}

void RichEdit::ApplyAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"text") {
    WriteEditText(value);
  } else if (name == L"font") {
    SetEditFont(value);
  } else if (name == L"normaltextcolor" || name == L"textcolor") {
    SetEditTextColour(value);
  } else if (name == L"disabledtextcolor") {
    disabled_text_colour_ = ColourFromText(value);
  } else if (name == L"textpadding" || name == L"inset") {
    text_padding_ = ParseEdges(value);
    InvalidateLayout();
  } else if (name == L"multiline") {
    multi_line_ = ParseBool(value, multi_line_);
    InvalidateLayout();
  } else if (name == L"readonly") {
    read_only_ = ParseBool(value, read_only_);
  } else if (name == L"wantreturn") {
    want_return_ = ParseBool(value, want_return_);
  } else if (name == L"returnmsgwantctrl") {
    return_wants_ctrl_ = ParseBool(value, return_wants_ctrl_);
  } else if (name == L"wanttab") {
    want_tab_ = ParseBool(value, want_tab_);
  } else if (name == L"wordwrap") {
    word_wrap_ = ParseBool(value, word_wrap_);
    InvalidateLayout();
  } else if (name == L"maxchar") {
    max_chars_ = static_cast<size_t>(std::max(0, ParseInt(value, 0)));
  } else if (name == L"prompttext") {
    prompt_ = value;
  } else if (name == L"prompttextid") {
    prompt_ = TextForId(value);
  } else if (name == L"promptcolor") {
    prompt_colour_ = ColourFromText(value);
  } else if (name == L"caretcolor") {
    caret_colour_ = ColourFromText(value);
  } else if (name == L"selectioncolor") {
    selection_colour_ = ColourFromText(value);
  } else {
    Control::ApplyAttribute(name, value);
  }
}

void RichEdit::InvalidateLayout() {
  layout_valid_ = false;
  RedrawControl();
}

void RichEdit::SetEditFont(const std::wstring& font_id) {
  font_id_ = font_id;
  // Formats with their own face or size are made from the default font: make them again.
  for (size_t i = 1; i < formats_.size(); ++i) formats_[i].font = FontForStyle(formats_[i].style);
  InvalidateLayout();
  ArrangeAgain();
}

void RichEdit::SetEditTextColour(const std::wstring& colour) { SetEditTextColour(ColourFromText(colour)); }

void RichEdit::SetEditTextColour(Colour colour) {
  text_colour_ = colour;
  caret_colour_ = colour | 0xFF000000u;
  InvalidateLayout();
}

uint16_t RichEdit::FormatIndexFor(const RtfCharStyle& style) {
  if (style == RtfCharStyle{}) return 0;
  for (size_t i = 1; i < formats_.size(); ++i) {
    if (formats_[i].style == style) return static_cast<uint16_t>(i);
  }
  if (formats_.size() >= 0xFFFF) return 0;
  Format format;
  format.style = style;
  format.font = FontForStyle(style);
  formats_.push_back(std::move(format));
  return static_cast<uint16_t>(formats_.size() - 1);
}

std::unique_ptr<Font> RichEdit::FontForStyle(const RtfCharStyle& style) const {
  if (style.face.empty() && style.size_px <= 0 && !style.bold && !style.italic && !style.underline) return nullptr;
  Font* base = GlobalManager::FontById(font_id_);
  FontDesc desc = base ? base->desc() : FontDesc{};
  if (!style.face.empty()) desc.face = style.face;
  if (style.size_px > 0) desc.size = style.size_px;
  desc.bold = desc.bold || style.bold;
  desc.italic = desc.italic || style.italic;
  desc.underline = desc.underline || style.underline;
  return Font::Create(desc);
}

std::vector<TextFormat> RichEdit::ResolveFormats() const {
  Font* base = GlobalManager::FontById(font_id_);
  Colour normal = IsEnabledInTree() ? text_colour_ : disabled_text_colour_;
  std::vector<TextFormat> out;
  out.reserve(formats_.size());
  for (const auto& f : formats_) {
    TextFormat tf;
    tf.font = f.font ? f.font.get() : base;
    tf.colour = (f.style.colour >> 24) && IsEnabledInTree() ? f.style.colour : normal;
    out.push_back(tf);
  }
  return out;
}

Rect RichEdit::TextArea() const { return rect_.Deflated(text_padding_); }

void RichEdit::EnsureLayout() {
  int width = TextArea().Width();
  if (layout_valid_ && width == layout_width_) return;
  // A multi-line edit keeps room on the right for its scroll indicator.
  layout_.Build(text_, format_of_, ResolveFormats(), multi_line_ && word_wrap_ ? std::max(1, width - 8) : 0);
  layout_valid_ = true;
  layout_width_ = width;
}

void RichEdit::WriteEditText(const std::wstring& text) {
  std::wstring normalised = NormaliseNewlines(text);
  if (!multi_line_) {
    size_t cut = normalised.find(L'\n');
    if (cut != std::wstring::npos) normalised.resize(cut);
  }
  bool plain = std::all_of(format_of_.begin(), format_of_.end(), [](uint16_t f) { return f == 0; });
  if (normalised == text_ && plain) return;
  text_ = normalised;
  format_of_.assign(text_.size(), 0);
  caret_ = anchor_ = text_.size();
  scroll_x_ = scroll_y_ = 0;
  InvalidateLayout();
  if (FixedWidth() == kLengthAuto || FixedHeight() == kLengthAuto) ArrangeAgain();
  ScrollToCaret();
  FireEvent(kEventTextChange);
}

void RichEdit::SetSelection(size_t begin, size_t end) {
  anchor_ = std::min(begin, text_.size());
  caret_ = std::min(end, text_.size());
  ScrollToCaret();
  RedrawControl();
}

void RichEdit::ReplaceRange(size_t begin, size_t end, const std::wstring& text, const std::vector<uint16_t>* formats,
                            bool notify) {
  begin = std::min(begin, text_.size());
  end = std::max(begin, std::min(end, text_.size()));
  uint16_t inherit = 0;
  if (begin > 0) inherit = format_of_[begin - 1];
  else if (end < format_of_.size()) inherit = format_of_[end];
  text_.replace(begin, end - begin, text);
  format_of_.erase(format_of_.begin() + static_cast<std::ptrdiff_t>(begin),
                   format_of_.begin() + static_cast<std::ptrdiff_t>(end));
  if (formats && formats->size() == text.size()) {
    format_of_.insert(format_of_.begin() + static_cast<std::ptrdiff_t>(begin), formats->begin(), formats->end());
  } else {
    format_of_.insert(format_of_.begin() + static_cast<std::ptrdiff_t>(begin), text.size(), inherit);
  }
  caret_ = anchor_ = begin + text.size();
  preferred_x_ = -1;
  InvalidateLayout();
  if (FixedWidth() == kLengthAuto || FixedHeight() == kLengthAuto) ArrangeAgain();
  ScrollToCaret();
  RestartBlink();
  if (notify) FireEvent(kEventTextChange);
}

void RichEdit::InsertTyped(const std::wstring& typed) {
  if (read_only_) return;
  std::wstring text = NormaliseNewlines(typed);
  if (!multi_line_) text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
  if (max_chars_ > 0) {
    size_t kept = text_.size() - (SelEnd() - SelBegin());
    size_t room = kept >= max_chars_ ? 0 : max_chars_ - kept;
    if (text.size() > room) text.resize(room);
  }
  if (text.empty() && !HasSelection()) return;
  ReplaceRange(SelBegin(), SelEnd(), text, nullptr, true);
}

void RichEdit::DeleteSelectionOr(int direction) {
  if (read_only_) return;
  if (HasSelection()) {
    ReplaceRange(SelBegin(), SelEnd(), L"", nullptr, true);
    return;
  }
  if (direction < 0 && caret_ > 0) {
    size_t from = caret_ - 1;
    if (from > 0 && IS_LOW_SURROGATE(text_[from]) && IS_HIGH_SURROGATE(text_[from - 1])) --from;
    ReplaceRange(from, caret_, L"", nullptr, true);
  } else if (direction > 0 && caret_ < text_.size()) {
    size_t to = caret_ + 1;
    if (to < text_.size() && IS_HIGH_SURROGATE(text_[caret_]) && IS_LOW_SURROGATE(text_[to])) ++to;
    ReplaceRange(caret_, to, L"", nullptr, true);
  }
}

void RichEdit::MoveCaret(size_t index, bool extend) {
  caret_ = std::min(index, text_.size());
  if (caret_ < text_.size() && caret_ > 0 && IS_LOW_SURROGATE(text_[caret_]) && IS_HIGH_SURROGATE(text_[caret_ - 1])) {
    --caret_;
  }
  if (!extend) anchor_ = caret_;
  ScrollToCaret();
  RestartBlink();
  PlaceImeWindow();
  RedrawControl();
}

void RichEdit::ScrollToCaret() {
  if (rect_.IsEmpty()) return;
  EnsureLayout();
  Rect area = TextArea();
  if (!multi_line_) {
    int x = layout_.XOfIndex(caret_);
    int width = layout_.Extent().cx;
    if (width <= area.Width()) {
      scroll_x_ = 0;
    } else {
      if (x - scroll_x_ < 0) scroll_x_ = x;
      if (x - scroll_x_ > area.Width() - 1) scroll_x_ = x - area.Width() + 1;
      scroll_x_ = std::max(0, std::min(scroll_x_, width - area.Width() + 1));
    }
    return;
  }
  const auto& lines = layout_.lines();
  if (lines.empty()) return;
  const auto& line = lines[layout_.LineOfIndex(caret_)];
  if (line.top < scroll_y_) scroll_y_ = line.top;
  if (line.top + line.height > scroll_y_ + area.Height()) scroll_y_ = line.top + line.height - area.Height();
  scroll_y_ = std::max(0, std::min(scroll_y_, std::max(0, layout_.Extent().cy - area.Height())));
}

void RichEdit::ShowCaret(bool visible) {
  caret_shown_ = visible;
  RedrawControl();
}

void RichEdit::RestartBlink() {
  Window* window = OwnerWindow();
  if (!window || !HasFocus()) return;
  if (blink_timer_) window->StopTimer(blink_timer_);
  caret_shown_ = true;
  UINT period = GetCaretBlinkTime();
  if (period == 0 || period == INFINITE) period = 530;
  blink_timer_ = window->StartTimer(this, period, [this] { ShowCaret(!caret_shown_); });
}

POINT RichEdit::CaretPoint() const {
  Rect area = TextArea();
  int y0 = area.top - scroll_y_;
  if (!multi_line_) y0 = area.top + (area.Height() - layout_.Extent().cy) / 2;
  const auto& lines = layout_.lines();
  int top = lines.empty() ? 0 : lines[layout_.LineOfIndex(caret_)].top;
  return POINT{area.left - scroll_x_ + layout_.XOfIndex(caret_), y0 + top};
}

void RichEdit::PlaceImeWindow() {
  Window* window = OwnerWindow();
  if (!window || !window->GetHWND() || !HasFocus()) return;
  EnsureLayout();
  HIMC context = ImmGetContext(window->GetHWND());
  if (!context) return;
  COMPOSITIONFORM form{};
  form.dwStyle = CFS_POINT;
  form.ptCurrentPos = CaretPoint();
  ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(window->GetHWND(), context);
}

size_t RichEdit::IndexAt(POINT p) {
  EnsureLayout();
  Rect area = TextArea();
  int y0 = area.top - scroll_y_;
  if (!multi_line_) y0 = area.top + (area.Height() - layout_.Extent().cy) / 2;
  return layout_.IndexAtPoint(p.x - (area.left - scroll_x_), p.y - y0);
}

size_t RichEdit::WordBoundary(size_t index, int direction) const {
  size_t i = std::min(index, text_.size());
  if (direction < 0) {
    while (i > 0 && CharClass(text_[i - 1]) == 0) --i;
    if (i == 0) return 0;
    int cls = CharClass(text_[i - 1]);
    while (i > 0 && CharClass(text_[i - 1]) == cls) --i;
    return i;
  }
  if (i >= text_.size()) return text_.size();
  int cls = CharClass(text_[i]);
  while (i < text_.size() && CharClass(text_[i]) == cls) ++i;
  while (i < text_.size() && CharClass(text_[i]) == 0) ++i;
  return i;
}

void RichEdit::CopySelection() {
  Window* window = OwnerWindow();
  if (!HasSelection() || !window || !OpenClipboard(window->GetHWND())) return;
  std::wstring text;
  for (wchar_t c : text_.substr(SelBegin(), SelEnd() - SelBegin())) {
    if (c == L'\n') text += L"\r\n";
    else text.push_back(c);
  }
  EmptyClipboard();
  nbase::win::ScopedGlobal memory(GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t)));
  if (void* p = memory ? GlobalLock(memory.get()) : nullptr) {
    memcpy(p, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory.get());
    // The clipboard owns the block once it took it.
    if (SetClipboardData(CF_UNICODETEXT, memory.get())) static_cast<void>(memory.release());
  }
  CloseClipboard();
}

void RichEdit::PasteClipboard() {
  Window* window = OwnerWindow();
  if (read_only_ || !window || !OpenClipboard(window->GetHWND())) return;
  std::wstring text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      size_t limit = GlobalSize(data) / sizeof(wchar_t);
      text.assign(p, wcsnlen(p, limit));
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  if (!text.empty()) InsertTyped(text);
}

void RichEdit::OnKeyDown(EventArgs& args) {
  const bool shift = ShiftDown();
  const bool ctrl = ControlDown();
  EnsureLayout();
  const auto& lines = layout_.lines();
  size_t line = lines.empty() ? 0 : layout_.LineOfIndex(caret_);
  auto vertical = [&](int delta_lines) {
    if (lines.empty()) return;
    if (preferred_x_ < 0) preferred_x_ = layout_.XOfIndex(caret_);
    long target = static_cast<long>(line) + delta_lines;
    size_t index;
    if (target < 0) index = 0;
    else if (target >= static_cast<long>(lines.size())) index = text_.size();
    else index = layout_.IndexOnLineAtX(static_cast<size_t>(target), preferred_x_);
    int keep = preferred_x_;
    MoveCaret(index, shift);
    preferred_x_ = keep;
  };
  switch (args.key) {
    case VK_LEFT:
      if (HasSelection() && !shift) MoveCaret(SelBegin(), false);
      else if (caret_ > 0) MoveCaret(ctrl ? WordBoundary(caret_, -1) : caret_ - 1, shift);
      preferred_x_ = -1;
      break;
    case VK_RIGHT:
      if (HasSelection() && !shift) MoveCaret(SelEnd(), false);
      else if (caret_ < text_.size()) MoveCaret(ctrl ? WordBoundary(caret_, 1) : caret_ + 1, shift);
      preferred_x_ = -1;
      break;
    case VK_UP:
      if (multi_line_) vertical(-1);
      break;
    case VK_DOWN:
      if (multi_line_) vertical(1);
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (multi_line_ && !lines.empty()) {
        int page = std::max(1, TextArea().Height() / std::max(1, lines[line].height) - 1);
        vertical(args.key == VK_PRIOR ? -page : page);
      }
      break;
    case VK_HOME:
      MoveCaret(ctrl || lines.empty() ? 0 : lines[line].begin, shift);
      preferred_x_ = -1;
      break;
    case VK_END:
      MoveCaret(ctrl || lines.empty() ? text_.size() : lines[line].end, shift);
      preferred_x_ = -1;
      break;
    case VK_DELETE:
      if (shift && HasSelection()) {
        CopySelection();
        DeleteSelectionOr(0);
      } else {
        DeleteSelectionOr(1);
      }
      break;
    case VK_BACK:
      DeleteSelectionOr(-1);
      break;
    case VK_INSERT:
      if (ctrl) CopySelection();
      else if (shift) PasteClipboard();
      break;
    case VK_RETURN:
      if (multi_line_ && !read_only_ && (want_return_ || (return_wants_ctrl_ && !ctrl))) InsertTyped(L"\n");
      else FireEvent(kEventReturn);
      break;
    default:
      if (ctrl && args.key == 'A') {
        anchor_ = 0;
        MoveCaret(text_.size(), true);
      } else if (ctrl && args.key == 'C') {
        CopySelection();
      } else if (ctrl && args.key == 'X') {
        CopySelection();
        if (HasSelection()) DeleteSelectionOr(0);
      } else if (ctrl && args.key == 'V') {
        PasteClipboard();
      }
      break;
  }
}

void RichEdit::HandleOwnEvent(EventArgs& args) {
  if (!IsEnabledInTree() && args.type != kEventKillFocus) return;
  switch (args.type) {
    case kEventSetFocus:
      RestartBlink();
      PlaceImeWindow();
      RedrawControl();
      break;
    case kEventKillFocus:
      if (OwnerWindow() && blink_timer_) OwnerWindow()->StopTimer(blink_timer_);
      blink_timer_ = 0;
      caret_shown_ = false;
      dragging_ = false;
      RedrawControl();
      break;
    case kEventMouseButtonDown:
      MoveCaret(IndexAt(args.mouse_point), (args.key_state & MK_SHIFT) != 0);
      preferred_x_ = -1;
      dragging_ = true;
      break;
    case kEventMouseMove:
      if (dragging_ && (args.key_state & MK_LBUTTON)) MoveCaret(IndexAt(args.mouse_point), true);
      break;
    case kEventMouseButtonUp:
      dragging_ = false;
      break;
    case kEventMouseDoubleClick: {
      size_t index = IndexAt(args.mouse_point);
      anchor_ = WordBoundary(std::min(index + 1, text_.size()), -1);
      size_t end = index;
      if (end < text_.size()) {
        int cls = CharClass(text_[end]);
        while (end < text_.size() && CharClass(text_[end]) == cls) ++end;
      }
      MoveCaret(end, true);
      dragging_ = false;
      break;
    }
    case kEventMouseScrollWheel:
      if (multi_line_) {
        EnsureLayout();
        int step = layout_.lines().empty() ? 16 : layout_.lines().front().height;
        int delta = static_cast<short>(HIWORD(args.wparam));
        scroll_y_ -= delta / WHEEL_DELTA * 3 * step;
        scroll_y_ = std::max(0, std::min(scroll_y_, std::max(0, layout_.Extent().cy - TextArea().Height())));
        RedrawControl();
      }
      break;
    case kEventKeyDown:
      OnKeyDown(args);
      break;
    case kEventChar: {
      wchar_t c = args.key;
      if (c == L'\t' && want_tab_ && multi_line_) InsertTyped(L"\t");
      else if (c >= 0x20 && c != 0x7F) InsertTyped(std::wstring(1, c));
      break;
    }
    default:
      break;
  }
}

HCURSOR RichEdit::CursorAt(POINT) const { return LoadCursorW(nullptr, IDC_IBEAM); }

Size RichEdit::ContentSize(Size available) {
  EnsureLayout();
  Size extent = layout_.Extent();
  Font* font = GlobalManager::FontById(font_id_);
  if (font) extent.cy = std::max<int>(extent.cy, font->metrics().tmHeight);
  return {extent.cx + text_padding_.left + text_padding_.right + 2,
          extent.cy + text_padding_.top + text_padding_.bottom};
}

void RichEdit::PaintText(Painter& painter) {
  EnsureLayout();
  Rect area = TextArea();
  if (area.IsEmpty()) return;
  Painter::ClipScope scope(painter, area);
  POINT origin{area.left - scroll_x_, area.top - scroll_y_};
  if (!multi_line_) origin.y = area.top + (area.Height() - layout_.Extent().cy) / 2;
  if (text_.empty() && !prompt_.empty() && !HasFocus()) {
    TextLayout prompt;
    prompt.Build(prompt_, TextFormat{GlobalManager::FontById(font_id_), prompt_colour_}, multi_line_ ? area.Width() : 0);
    int y = multi_line_ ? area.top : area.top + (area.Height() - prompt.Extent().cy) / 2;
    prompt.Draw(painter.graphics(), POINT{area.left, y}, area.Width(), TextAlign::kLeft, painter.clip());
  }
  bool show_selection = HasFocus() && HasSelection();
  layout_.Draw(painter.graphics(), origin, area.Width(), TextAlign::kLeft, painter.clip(),
               show_selection ? SelBegin() : 0, show_selection ? SelEnd() : 0, selection_colour_);
  if (HasFocus() && caret_shown_ && !read_only_) {
    POINT caret = CaretPoint();
    int height = 16;
    if (!layout_.lines().empty()) height = layout_.lines()[layout_.LineOfIndex(caret_)].height;
    painter.FillRect(Rect::FromSize(caret.x, caret.y, 1, height), caret_colour_);
  }
  if (multi_line_ && layout_.Extent().cy > area.Height()) {
    Rect track{area.right - 4, area.top + 1, area.right - 1, area.bottom - 1};
    painter.FillRect(track, 0x20000000);
    int total = layout_.Extent().cy;
    int thumb_h = std::max(12, track.Height() * area.Height() / total);
    int max_scroll = total - area.Height();
    int thumb_top = track.top + (track.Height() - thumb_h) * scroll_y_ / std::max(1, max_scroll);
    painter.FillRect(Rect{track.left, thumb_top, track.right, thumb_top + thumb_h}, 0x80000000);
  }
}

LRESULT RichEdit::StreamIn(WPARAM format, LPARAM edit_stream) {
  auto* stream = reinterpret_cast<EDITSTREAM*>(edit_stream);
  if (!stream || !stream->pfnCallback) return 0;
  std::string data;
  char buffer[4096];
  while (true) {
    LONG got = 0;
    stream->dwError = stream->pfnCallback(stream->dwCookie, reinterpret_cast<LPBYTE>(buffer), sizeof buffer, &got);
    if (stream->dwError != 0 || got <= 0) break;
    if (data.size() + static_cast<size_t>(got) > kMaxStreamBytes) {
      stream->dwError = static_cast<DWORD>(E_OUTOFMEMORY);
      break;
    }
    data.append(buffer, static_cast<size_t>(std::min<LONG>(got, sizeof buffer)));
  }
  std::wstring text;
  std::vector<uint16_t> formats;
  RtfDocument document;
  if ((format & SF_RTF) && ParseRtf(data, &document)) {
    text = std::move(document.text);
    formats.reserve(document.style_of.size());
    for (uint16_t s : document.style_of) formats.push_back(FormatIndexFor(document.styles[s]));
  } else if (format & SF_UNICODE) {
    text.assign(reinterpret_cast<const wchar_t*>(data.data()), data.size() / sizeof(wchar_t));
  } else {
    int n = MultiByteToWideChar(CP_ACP, 0, data.data(), static_cast<int>(data.size()), nullptr, 0);
    if (n > 0) {
      text.assign(static_cast<size_t>(n), L'\0');
      MultiByteToWideChar(CP_ACP, 0, data.data(), static_cast<int>(data.size()), text.data(), n);
    }
  }
  if (!(format & SF_RTF) || formats.size() != text.size()) {
    text = NormaliseNewlines(text);
    formats.clear();
  }
  if (!multi_line_) {
    size_t cut = text.find(L'\n');
    if (cut != std::wstring::npos) {
      text.resize(cut);
      if (!formats.empty()) formats.resize(cut);
    }
  }
  size_t begin = (format & SFF_SELECTION) ? SelBegin() : 0;
  size_t end = (format & SFF_SELECTION) ? SelEnd() : text_.size();
  ReplaceRange(begin, end, text, formats.empty() ? nullptr : &formats, true);
  if (read_only_) {
    // A document to read opens at its top.
    caret_ = anchor_ = 0;
    scroll_x_ = scroll_y_ = 0;
    RedrawControl();
  }
  return static_cast<LRESULT>(text.size());
}

LRESULT RichEdit::SendToTextHost(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case EM_STREAMIN:
      return StreamIn(wparam, lparam);
    case WM_SETTEXT:
      WriteEditText(lparam ? reinterpret_cast<const wchar_t*>(lparam) : L"");
      return TRUE;
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(text_.size());
    case WM_GETTEXT: {
      if (wparam == 0 || !lparam) return 0;
      size_t n = std::min<size_t>(text_.size(), wparam - 1);
      memcpy(reinterpret_cast<wchar_t*>(lparam), text_.data(), n * sizeof(wchar_t));
      reinterpret_cast<wchar_t*>(lparam)[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case EM_SETSEL: {
      long begin = static_cast<long>(wparam);
      long end = static_cast<long>(lparam);
      if (begin < 0) {
        SetSelection(caret_, caret_);
      } else {
        SetSelection(static_cast<size_t>(begin), end < 0 ? text_.size() : static_cast<size_t>(end));
      }
      return 0;
    }
    case EM_REPLACESEL:
      if (lparam) ReplaceRange(SelBegin(), SelEnd(), NormaliseNewlines(reinterpret_cast<const wchar_t*>(lparam)),
                               nullptr, true);
      return 0;
    case EM_SETREADONLY:
      read_only_ = wparam != 0;
      return TRUE;
    case EM_LIMITTEXT:
    case EM_EXLIMITTEXT:
      max_chars_ = static_cast<size_t>(message == EM_LIMITTEXT ? wparam : lparam);
      return 0;
    case EM_GETLINECOUNT:
      EnsureLayout();
      return static_cast<LRESULT>(std::max<size_t>(1, layout_.lines().size()));
    default:
      return 0;
  }
}

void RichEdit::DescribeForProbe(ProbeFields* fields) const {
  Control::DescribeForProbe(fields);
  fields->emplace_back("text", ProbeString(text_));
  fields->emplace_back("focused", ProbeBool(HasFocus()));
  fields->emplace_back("scroll", std::to_string(scroll_y_));
}

}  // namespace ui
