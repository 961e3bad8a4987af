// Invariant: layout attribute texts, "global.xml", the string table "gdstrings.ini" and the
// skin's members and images are read the way skins write them, and anything malformed
// falls back instead of failing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "ui/core/attribute_values.h"
#include "ui/core/global_manager.h"
#include "ui/core/image.h"
#include "ui/core/language_table.h"
#include "ui/core/resource_files.h"

namespace ui {
namespace {

TEST(AttributeValues, EdgesSizesAndLengths) {
  // Fault: a single number not applied to all four edges, or a short list misread.
  struct Case {
    const wchar_t* text;
    Edges expected;
  } cases[] = {{L"10,5,13,13", {10, 5, 13, 13}}, {L"11", {11, 11, 11, 11}}, {L"0,0,0,300", {0, 0, 0, 300}},
               {L" 1 , 2 ", {1, 2, 0, 0}},         {L"", {0, 0, 0, 0}},        {L"x", {0, 0, 0, 0}}};
  for (const auto& c : cases) {
    Edges e = ParseEdges(c.text);
    EXPECT_EQ(e.left, c.expected.left) << c.text;
    EXPECT_EQ(e.top, c.expected.top) << c.text;
    EXPECT_EQ(e.right, c.expected.right) << c.text;
    EXPECT_EQ(e.bottom, c.expected.bottom) << c.text;
  }
  EXPECT_EQ(ParseLength(L"auto", 5), kLengthAuto);
  EXPECT_EQ(ParseLength(L"stretch", 5), kLengthStretch);
  EXPECT_EQ(ParseLength(L"345", 5), 345);
  EXPECT_EQ(ParseLength(L"wide", 5), 5);
  EXPECT_EQ(ParseSize(L"456,207").cx, 456);
  EXPECT_EQ(ParseSize(L"456,207").cy, 207);
}

TEST(AttributeValues, LeadingIntegers) {
  // Fault: trailing text refusing the number, or a text without digits giving anything but 0.
  struct Case {
    const wchar_t* text;
    int expected;
  } cases[] = {{L"12", 12}, {L"  -7", -7}, {L"+3", 3}, {L"16px", 16}, {L"x12", 0}, {L"", 0}, {L"-", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingInt(c.text), c.expected) << c.text;
}

TEST(AttributeValues, ColourLiterals) {
  // Fault: "#RRGGBB" left transparent, or a bad literal accepted as black.
  Colour c = 0;
  EXPECT_TRUE(ParseColourLiteral(L"#80000000", &c));
  EXPECT_EQ(c, 0x80000000u);
  EXPECT_TRUE(ParseColourLiteral(L"#00aeff", &c));
  EXPECT_EQ(c, 0xFF00AEFFu);
  EXPECT_TRUE(ParseColourLiteral(L"0xFF112233", &c));
  EXPECT_EQ(c, 0xFF112233u);
  for (const wchar_t* bad : {L"white", L"#12345", L"#GG0000", L""}) EXPECT_FALSE(ParseColourLiteral(bad, &c)) << bad;
}

TEST(AttributeValues, AttributeListsAndImages) {
  // Fault: quoted values with blanks or nested single quotes split wrongly.
  auto pairs = ParseAttributeList(L"width=\"auto\" bkimage=\"file='a b.png' source='0,0,10,10'\" font='2' x=3");
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(pairs[0].first, L"width");
  EXPECT_EQ(pairs[0].second, L"auto");
  EXPECT_EQ(pairs[1].second, L"file='a b.png' source='0,0,10,10'");
  EXPECT_EQ(pairs[2].second, L"2");
  EXPECT_EQ(pairs[3].second, L"3");

  ImageSource plain = ImageSource::Parse(L"btn_bk_blue.png");
  EXPECT_EQ(plain.file, L"btn_bk_blue.png");
  EXPECT_TRUE(plain.source.IsEmpty());
  ImageSource source = ImageSource::Parse(pairs[1].second + L" corner='4,4,4,4' fade='300'");
  EXPECT_EQ(source.file, L"a b.png");
  EXPECT_EQ(source.source.right, 10);
  EXPECT_EQ(source.corner.left, 4);
  EXPECT_EQ(source.fade, 255);  // clamped
}

TEST(LanguageTable, ReadsKeysValuesAndComments) {
  // Faults: a comment or section read as an entry, blanks kept around keys, the BOM glued
  // to the first key, a value cut at a later '=' or ';'.
  LanguageTable table;
  std::string text =
      "\xEF\xBB\xBFSTRING_OK=\xE7\xA1\xAE \xE5\xAE\x9A\r\n"
      "; a comment=not an entry\r\n"
      "[section]\n"
      "  STRING_TIPS =  \xE5\xAE\x89\xE8\xA3\x85\xE6\x8F\x90\xE7\xA4\xBA  \n"
      "FORMULA=a=b;c\n"
      "no equals sign here\n"
      "=no key\n"
      "STRING_OK=\xE7\xA1\xAE\xE5\xAE\x9A\n";
  EXPECT_EQ(table.LoadFromText(text), 3u);
  EXPECT_EQ(table.TextForId(L"STRING_OK"), L"\x786E\x5B9A");  // the later entry wins
  EXPECT_EQ(table.TextForId(L"STRING_TIPS"), L"\x5B89\x88C5\x63D0\x793A");
  EXPECT_EQ(table.TextForId(L"FORMULA"), L"a=b;c");
  EXPECT_EQ(table.TextForId(L"; a comment"), L"");
  EXPECT_EQ(table.TextForId(L"MISSING"), L"");
  EXPECT_FALSE(table.HasId(L"[section]"));
}

TEST(LanguageTable, MissingFileEmptiesTheTable) {
  // Fault: a table kept from an earlier load after a failed one.
  LanguageTable table;
  table.LoadFromText("A=1\n");
  EXPECT_FALSE(table.LoadFile(L"C:\\no\\such\\gdstrings.ini"));
  EXPECT_EQ(table.Size(), 0u);
}

TEST(GlobalSkin, FontsColoursClassesInFileOrder) {
  // Faults: font indices not in file order, a named colour or class lost.
  ASSERT_TRUE(GlobalManager::StartGdiplus());
  ASSERT_TRUE(GlobalManager::LoadGlobalSkinText(R"(<?xml version="1.0" encoding="utf-8"?>
    <Global>
      <Font id="small" name="Tahoma" size="11"/>
      <Font id="7" name="Tahoma" size="20" bold="true" default="true"/>
      <TextColor name="darkcolor" value="#FF333333"/>
      <Class name="btn" value="width=&quot;auto&quot;"/>
    </Global>)"));
  ASSERT_EQ(GlobalManager::FontCount(), 2u);
  EXPECT_EQ(GlobalManager::FontAt(1)->desc().size, 20);
  EXPECT_EQ(GlobalManager::FontById(L"small")->desc().size, 11);
  EXPECT_EQ(GlobalManager::FontById(L"7")->desc().size, 20);  // id before index
  EXPECT_EQ(GlobalManager::FontById(L"1"), GlobalManager::FontAt(1));
  EXPECT_EQ(GlobalManager::DefaultFont(), GlobalManager::FontAt(1));
  Colour c = 0;
  EXPECT_TRUE(GlobalManager::ResolveColour(L"darkcolor", &c));
  EXPECT_EQ(c, 0xFF333333u);
  ASSERT_NE(GlobalManager::ClassAttributes(L"btn"), nullptr);
  EXPECT_EQ(*GlobalManager::ClassAttributes(L"btn"), L"width=\"auto\"");
  GlobalManager::ReleaseFonts();
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// An archive that serves given members and records what the kit asked for.
class RecordingArchive : public SkinArchive {
 public:
  std::map<std::string, std::string> members;
  std::vector<std::string> asked;
  bool ReadMember(const std::string& member, std::string* data) override {
    asked.push_back(member);
    auto it = members.find(member);
    if (it == members.end()) return false;
    *data = it->second;
    return true;
  }
};

// 2 x 1 pixels: opaque red, then blue at half opacity.
const char kTinyPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06\x00"
    "\x00\x00\xf4\x22\x7f\x8a\x00\x00\x00\x0e\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf\xc0\x00\x42\x0d\x00\x0f\x7a\x03"
    "\x7e\x77\xe9\x7f\x97\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

TEST(SkinResources, ArchivePathsImageLookupOrderAndAlpha) {
  // Faults: "res/" + "\licence.rtf" or "../" not mapped to the member name; images not
  // looked up in the window folder, the root and "public" in that order; transparency lost.
  ASSERT_TRUE(GlobalManager::StartGdiplus());
  auto archive = std::make_shared<RecordingArchive>();
  archive->members["res/licence.rtf"] = "{\\rtf1 x}";
  archive->members["res/public/close.png"] = std::string(kTinyPng, sizeof kTinyPng - 1);
  ResourceFiles::SetSkinArchive(archive);
  ResourceFiles::SetResourceRoot(L"res/");
  std::string data;
  EXPECT_TRUE(ResourceFiles::ReadZipMember(ResourceFiles::ResourceRoot() + L"\\licence.rtf", &data));
  EXPECT_EQ(data, "{\\rtf1 x}");
  EXPECT_TRUE(ResourceFiles::Read(L"form/../public/./close.png", &data));
  EXPECT_EQ(archive->asked.back(), "res/public/close.png");

  archive->asked.clear();
  auto image = ImageCache::Find(L"close.png", L"form");
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(archive->asked, (std::vector<std::string>{"res/form/close.png", "res/close.png", "res/public/close.png"}));
  ASSERT_EQ(image->width(), 2);
  EXPECT_EQ(image->pixels()[0], 0xFFFF0000u);
  EXPECT_EQ(image->pixels()[1], 0x80000080u);  // premultiplied
  EXPECT_EQ(ImageCache::Find(L"missing.png", L"form"), nullptr);
  ImageCache::Clear();
  ResourceFiles::SetSkinArchive(nullptr);
}

}  // namespace
}  // namespace ui
