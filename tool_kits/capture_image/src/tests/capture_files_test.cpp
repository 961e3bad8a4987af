// The names and bytes a capture writes: the GUID name, the temporary and sent paths, the
// clipboard's file list (ANSI where the path survives the code page, UTF-16 where not), and
// the frozen screen's PNG, written whole by the time its writer is gone, started or not.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "capture_clipboard.h"
#include "capture_files.h"
#include "settle_capture_scale.h"
#include "skin_host.h"
#include "ui/core/image.h"

namespace {

uint32_t Read32(const std::vector<unsigned char>& block, size_t at) {
  return block[at] | (block[at + 1] << 8) | (block[at + 2] << 16) | (static_cast<uint32_t>(block[at + 3]) << 24);
}

TEST(CaptureFiles, GuidNamesAre32LowerHexDigitsAndNew) {
  std::set<std::wstring> seen;
  const std::wregex form(L"^[0-9a-f]{32}$");
  for (int i = 0; i < 50; ++i) {
    const std::wstring name = NewGuidName();
    // Faults: dashes or braces left in, upper case, Data4 bytes without padding.
    EXPECT_TRUE(std::regex_match(name, form)) << std::string(name.begin(), name.end());
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(CaptureFiles, PathsAppendAsTheClientExpects) {
  // "tmp\" appended without a separator: inside the folder only when it ends in one.
  EXPECT_EQ(TempCaptureFolder(L"C:\\x\\shots"), L"C:\\x\\shotstmp\\");
  EXPECT_EQ(TempCaptureFolder(L"C:\\x\\shots\\"), L"C:\\x\\shots\\tmp\\");
  // A trailing backslash gives a doubled one in the sent path, as the client sees it.
  EXPECT_EQ(SentImagePath(L"C:\\x\\shots\\", L"ab"), L"C:\\x\\shots\\\\ab.png");
}

TEST(DropFiles, AnsiListWhereThePathSurvivesTheCodePage) {
  const std::wstring path = L"C:\\shots\\a.png";
  const std::vector<unsigned char> block = BuildDropFiles(path);
  // Faults: a header other than DROPFILES' 20 bytes, fWide set, a missing final NUL.
  ASSERT_EQ(block.size(), path.size() + 22);
  EXPECT_EQ(Read32(block, 0), 20u);
  EXPECT_EQ(Read32(block, 4), 0u);
  EXPECT_EQ(Read32(block, 8), 0u);
  EXPECT_EQ(Read32(block, 12), 0u);
  EXPECT_EQ(Read32(block, 16), 0u);
  EXPECT_EQ(std::string(block.begin() + 20, block.begin() + 20 + static_cast<long>(path.size())), "C:\\shots\\a.png");
  EXPECT_EQ(block[block.size() - 2], 0);
  EXPECT_EQ(block[block.size() - 1], 0);
}

TEST(DropFiles, WideListWhereThePathLeavesTheCodePage) {
  // No ANSI code page holds both Chinese and Greek: the path cannot survive it.
  const std::wstring path = L"C:\\截图\\αβ.png";
  const std::vector<unsigned char> block = BuildDropFiles(path);
  // Fault: the ANSI conversion's "?" naming a file that does not exist.
  ASSERT_EQ(block.size(), 20 + (path.size() + 2) * 2);
  EXPECT_EQ(Read32(block, 16), 1u);
  std::wstring listed(path.size(), L'\0');
  std::memcpy(&listed[0], block.data() + 20, path.size() * 2);
  EXPECT_EQ(listed, path);
  EXPECT_EQ(block[block.size() - 1], 0);
  EXPECT_EQ(block[block.size() - 4], 0);
}

TEST(CaptureScale, FollowsAppliedDpi) {
  EXPECT_EQ(ScaleForAppliedDpi(96), 100);
  EXPECT_EQ(ScaleForAppliedDpi(120), 125);
  EXPECT_EQ(ScaleForAppliedDpi(144), 150);
  EXPECT_EQ(ScaleForAppliedDpi(0), 100);
}

class BackgroundPngWriterTest : public capture_test::SkinTest {};

TEST_F(BackgroundPngWriterTest, TheFileIsWholeOnceTheWriterIsGoneStartedOrNot) {
  // Faults: a writer that goes before it was started (the window closed before the first
  // frame's delay) writing nothing at all, or going before its file is complete.
  auto pixels = std::make_shared<std::vector<uint32_t>>(640 * 480);
  for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const std::shared_ptr<const ui::Image> image = ui::Image::FromOpaquePixels(640, 480, pixels->data(), pixels);
  ASSERT_TRUE(image);
  for (bool started : {false, true}) {
    const std::string name = "background-" + std::to_string(started) + ".png";
    const std::wstring path(name.begin(), name.end());
    DeleteFileW(path.c_str());
    {
      BackgroundPngWriter writer(image, path);
      if (started) writer.Start();
    }
    std::ifstream file(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GT(bytes.size(), 20u) << "started " << started;
    EXPECT_EQ(bytes.compare(1, 3, "PNG"), 0) << "started " << started;
    EXPECT_EQ(bytes.compare(bytes.size() - 8, 4, "IEND"), 0) << "started " << started << ": the last chunk";
  }
}

}  // namespace
