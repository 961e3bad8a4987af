// The zip reader opens an archive lying in memory (here a resource of this program, as the
// skin is one of the programs), lists its entries and reads entries by path.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "base/zip/zip_reader.h"

namespace {

struct Resource {
  const void* data = nullptr;
  size_t size = 0;
};

Resource LoadFixture(int id = 201) {
  Resource r;
  HRSRC info = ::FindResourceW(nullptr, MAKEINTRESOURCEW(id), L"ZIP");
  if (!info) return r;
  HGLOBAL loaded = ::LoadResource(nullptr, info);
  r.data = loaded ? ::LockResource(loaded) : nullptr;
  r.size = ::SizeofResource(nullptr, info);
  return r;
}

std::string ExpectedBig() {
  std::string out;
  for (int i = 0; i < 1000; ++i) out += "<Control name=\"c" + std::to_string(i) + "\"/>\n";
  return out;
}

// Fault: entries larger than one read buffer are cut, paths with "\" or other letter case
// are not found, or the listing misses entries.
TEST(ZipReader, ReadsAndListsEntriesOfAnArchiveInMemory) {
  Resource fixture = LoadFixture();
  ASSERT_NE(fixture.data, nullptr);
  nbase::ZipReader zip;
  ASSERT_TRUE(zip.OpenFromMemory(fixture.data, fixture.size));
  std::string text;
  ASSERT_TRUE(zip.ReadEntry(L"res/global.xml", &text));
  EXPECT_EQ(text, "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Global/>\n");
  ASSERT_TRUE(zip.ReadEntry(L"res\\FORM\\big.xml", &text));
  EXPECT_EQ(text, ExpectedBig());
  EXPECT_FALSE(zip.ReadEntry(L"res/missing.xml", &text));
  EXPECT_TRUE(zip.HasEntry(L"res/form/big.xml"));
  auto entries = zip.ListEntries();
  EXPECT_NE(std::find(entries.begin(), entries.end(), L"res/global.xml"), entries.end());
  EXPECT_NE(std::find(entries.begin(), entries.end(), L"res/form/big.xml"), entries.end());
  zip.Close();
  EXPECT_FALSE(zip.IsOpen());
  EXPECT_FALSE(zip.ReadEntry(L"res/global.xml", &text));
}

// Fault: memory that is no archive (or a cut-off archive) opens, or reading it crashes.
TEST(ZipReader, RefusesMemoryThatHoldsNoArchive) {
  const char junk[] = "this is not a zip archive at all, just some bytes";
  nbase::ZipReader zip;
  EXPECT_FALSE(zip.OpenFromMemory(junk, sizeof(junk)));
  EXPECT_FALSE(zip.OpenFromMemory(nullptr, 0));
  Resource fixture = LoadFixture();
  ASSERT_NE(fixture.data, nullptr);
  EXPECT_FALSE(zip.OpenFromMemory(fixture.data, fixture.size / 2));
  EXPECT_FALSE(zip.IsOpen());
}

// Fault: an encrypted entry (which this build cannot decrypt) comes back as garbage, or a
// password given for an archive of plain entries makes them unreadable.
TEST(ZipReader, EncryptedEntriesAreRefusedAndPasswordsDoNotHurtPlainOnes) {
  Resource encrypted = LoadFixture(202);
  ASSERT_NE(encrypted.data, nullptr);
  for (const char* password : {"skin-pass", "wrong", ""}) {
    SCOPED_TRACE(password);
    nbase::ZipReader zip;
    ASSERT_TRUE(zip.OpenFromMemory(encrypted.data, encrypted.size, password));
    EXPECT_TRUE(zip.HasEntry(L"res/secret.txt"));
    std::string text = "untouched";
    EXPECT_FALSE(zip.ReadEntry(L"res/secret.txt", &text));
    EXPECT_EQ(text, "untouched");
  }
  Resource plain = LoadFixture();
  nbase::ZipReader zip;
  ASSERT_TRUE(zip.OpenFromMemory(plain.data, plain.size, "any password"));
  std::string text;
  EXPECT_TRUE(zip.ReadEntry(L"res/global.xml", &text));
}

}  // namespace
