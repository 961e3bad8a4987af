// Invariant: text is broken into lines inside the width it is given, and RTF or plain text
// streamed into an edit arrives whole, with its formats, however the stream is chunked.
#include <gtest/gtest.h>

#include <richedit.h>

#include "ui/control/rich_edit.h"
#include "ui/control/rtf_reader.h"
#include "ui/core/global_manager.h"
#include "ui/core/text_layout.h"

namespace ui {
namespace {

class TextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(GlobalManager::StartGdiplus()); }
  TextFormat Format() { return TextFormat{GlobalManager::DefaultFont(), 0xFF000000}; }
};

TEST_F(TextTest, WrapsInsideTheWidthAndKeepsParagraphs) {
  // Faults: a wrapped line wider than the width, words cut in the middle, CJK text never
  // broken, a '\n' not starting a new line.
  TextLayout layout;
  std::wstring text = L"alpha beta gamma delta epsilon\n\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587\x4E2D\x6587";
  const int width = 70;
  layout.Build(text, Format(), width);
  ASSERT_GE(layout.lines().size(), 4u);
  size_t paragraph_line = 0;
  for (size_t i = 0; i < layout.lines().size(); ++i) {
    const auto& line = layout.lines()[i];
    EXPECT_LE(line.width, width) << "line " << i;
    if (line.end > line.begin && line.end < text.size() && text[line.end - 1] != L' ' && text[line.end] != L'\n' &&
        text[line.end] < 0x2E80) {
      ADD_FAILURE() << "line " << i << " ends inside a word";
    }
    if (line.begin > 0 && text[line.begin - 1] == L'\n') paragraph_line = i;
  }
  EXPECT_EQ(text[layout.lines()[paragraph_line].begin], 0x4E2D);
  EXPECT_GT(layout.lines().size() - paragraph_line, 1u) << "the CJK paragraph did not wrap";
}

TEST_F(TextTest, CaretPositionsRoundTrip) {
  // Fault: clicking at a caret's x lands on another index.
  TextLayout layout;
  std::wstring text = L"caret test \x4F60\x597D";
  layout.Build(text, Format(), 0);
  int previous = -1;
  for (size_t i = 0; i <= text.size(); ++i) {
    int x = layout.XOfIndex(i);
    EXPECT_GT(x, previous);
    previous = x;
    EXPECT_EQ(layout.IndexAtPoint(x, 1), i);
  }
}

TEST_F(TextTest, RtfReaderKeepsTextAndFormats) {
  // Faults: table contents or skipped destinations leaking into the text, \uN without its
  // fallback skipped, \'hh bytes not decoded in the document's code page, formats lost.
  const char* rtf =
      "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 SimSun;}{\\f1\\fcharset0 Arial;}}"
      "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title T}}"
      "\\f1\\fs24 Plain {\\b bold} {\\cf1 red}\\par"
      "\\f0 \\'d6\\'d0 \\u25991?\\par"
      "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}\\tab\\f1 end\\'a9}";
  RtfDocument doc;
  ASSERT_TRUE(ParseRtf(rtf, &doc));
  EXPECT_EQ(doc.text, L"Plain bold red\n\x4E2D \x6587\nlink\tend\x00A9");
  ASSERT_EQ(doc.style_of.size(), doc.text.size());
  const RtfCharStyle& bold = doc.styles[doc.style_of[6]];
  EXPECT_TRUE(bold.bold);
  EXPECT_EQ(bold.face, L"Arial");
  EXPECT_EQ(bold.size_px, 16);
  EXPECT_EQ(doc.styles[doc.style_of[11]].colour, 0xFFFF0000u);
  EXPECT_FALSE(doc.styles[doc.style_of[0]].bold);
  EXPECT_FALSE(ParseRtf("plain text", &doc));
}

struct StreamSource {
  std::string data;
  size_t offset = 0;
  std::vector<LONG> chunks;
};

DWORD CALLBACK ReadChunk(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* delivered) {
  auto* source = reinterpret_cast<StreamSource*>(cookie);
  LONG n = static_cast<LONG>(std::min<size_t>(static_cast<size_t>(size), source->data.size() - source->offset));
  memcpy(buffer, source->data.data() + source->offset, static_cast<size_t>(n));
  source->offset += static_cast<size_t>(n);
  *delivered = n;
  source->chunks.push_back(n);
  return 0;
}

TEST_F(TextTest, StreamInTakesLongTextAcrossManyChunks) {
  // Faults: only the first buffer kept, the selection flag ignored, RTF shown as source.
  RichEdit edit;
  edit.ApplyAttribute(L"multiline", L"true");
  StreamSource source;
  source.data = "{\\rtf1\\ansi ";
  std::wstring expected;
  for (int i = 0; i < 2000; ++i) {
    source.data += "Line " + std::to_string(i) + "\\par ";
    expected += L"Line " + std::to_wstring(i) + L"\n";
  }
  source.data += "}";
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, ReadChunk};
  LRESULT read = edit.SendToTextHost(EM_STREAMIN, SF_RTF | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream));
  EXPECT_EQ(edit.ReadEditText(), expected);
  EXPECT_EQ(static_cast<size_t>(read), expected.size());
  ASSERT_GE(source.chunks.size(), 3u);
  EXPECT_EQ(source.chunks.back(), 0);                   // the stream ended on an empty read
  EXPECT_LT(source.chunks[source.chunks.size() - 2], 4096);  // after a short last chunk
  EXPECT_EQ(stream.dwError, 0u);

  // With the selection flag, streamed text replaces only the selection.
  StreamSource plain;
  plain.data = "XY";
  EDITSTREAM stream2{reinterpret_cast<DWORD_PTR>(&plain), 0, ReadChunk};
  edit.SetSelection(0, 4);
  edit.SendToTextHost(EM_STREAMIN, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&stream2));
  EXPECT_EQ(edit.ReadEditText().substr(0, 8), L"XY 0\nLin");
}

TEST_F(TextTest, WriteEditTextNotifiesOnlyChangesAndKeepsOneLine) {
  // Faults: a single-line edit taking a second line, a change not reported, an unchanged
  // write reported.
  RichEdit edit;
  int changes = 0;
  edit.AttachEvent(kEventTextChange, [&changes](EventArgs*) {
    ++changes;
    return true;
  });
  edit.WriteEditText(L"C:\\first\r\nsecond");
  EXPECT_EQ(edit.ReadEditText(), L"C:\\first");
  EXPECT_EQ(changes, 1);
  edit.WriteEditText(L"C:\\first");
  EXPECT_EQ(changes, 1);
  edit.SendToTextHost(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"D:\\x"));
  EXPECT_EQ(edit.ReadEditText(), L"D:\\x");
  EXPECT_EQ(changes, 2);
}

TEST_F(TextTest, EnterInAMultiLineEditThatWantsCtrlForReturn) {
  // Faults: Enter in a multi-line annotation box raising the return event instead of
  // breaking the line, or Ctrl+Enter breaking it too.
  RichEdit edit;
  edit.ApplyAttribute(L"multiline", L"true");
  edit.ApplyAttribute(L"returnmsgwantctrl", L"true");
  int returns = 0;
  edit.AttachEvent(kEventReturn, [&returns](EventArgs*) {
    ++returns;
    return true;
  });
  auto press_enter = [&edit](bool ctrl) {
    BYTE keys[256] = {};
    if (ctrl) keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EventArgs args;
    args.type = kEventKeyDown;
    args.sender = &edit;
    args.key = VK_RETURN;
    edit.DeliverInput(args);
  };
  edit.WriteEditText(L"ab");
  edit.SetSelection(2, 2);
  press_enter(false);
  EXPECT_EQ(edit.ReadEditText(), L"ab\n");
  EXPECT_EQ(returns, 0);
  press_enter(true);
  EXPECT_EQ(edit.ReadEditText(), L"ab\n");
  EXPECT_EQ(returns, 1);
  press_enter(false);  // leaves the keyboard state as it found it
}

}  // namespace
}  // namespace ui
