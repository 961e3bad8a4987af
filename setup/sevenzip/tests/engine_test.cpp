// Invariants of the wrapper's logic beneath the engine: item paths that would leave the
// destination folder are recognised; paths are joined and split as the extraction
// composes targets; progress reaches the user's callback one call at a time and never
// backwards, although the engine reports from several threads; a failed item decides
// the extraction's result; an item written is checked on disk as written.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "setup/sevenzip/archive_callbacks.h"
#include "setup/sevenzip/archive_engine.h"
#include "setup/sevenzip/file_helpers.h"
#include "setup/sevenzip/item_targets.h"
#include "setup/sevenzip/written_items.h"

using SevenZip::intl::AppendPath;
using SevenZip::intl::ArchiveExtractCallback;
using SevenZip::intl::IsSafeRelativePath;
using SevenZip::intl::ItemTargets;
using SevenZip::intl::MakeCom;
using SevenZip::intl::ParentPath;
using SevenZip::intl::WrittenItems;

TEST(Engine, AllFiveHandlersCanBeCreated) {
  // Catches: handler objects dropped at link time (self-registration lost).
  EXPECT_TRUE(SevenZip::RegisterEngineFormats());
  for (auto format : {SevenZip::ArchiveFormat::Cab, SevenZip::ArchiveFormat::SevenZip,
                      SevenZip::ArchiveFormat::Lzma, SevenZip::ArchiveFormat::Lzma86,
                      SevenZip::ArchiveFormat::Zip, SevenZip::ArchiveFormat::Unknown,
                      static_cast<SevenZip::ArchiveFormat>(5)})
    EXPECT_TRUE(SevenZip::CreateArchiveHandler(format)) << static_cast<int>(format);
}

TEST(ItemPaths, OnlyPathsInsideTheFolderAreSafe) {
  // Catches: an archive item written outside the install folder (zip-slip), onto a
  // drive, into an alternate data stream or onto a device (a port named with a
  // superscript digit among them); and names that only look like a device's (CLOCK$,
  // COM0) refused.
  struct Case {
    const wchar_t* path;
    bool safe;
  } const cases[] = {
      {L"velmo.exe", true},          {L"a\\b\\c.txt", true},       {L"a/b/c.txt", true},
      {L"[Content]", true},          {L"a..b\\c", true},           {L"..a\\b", true},
      {L"console.log", true},        {L"com10.txt", true},         {L"nul2", true},
      {L"a\\\\b", true},             {L"dir\\", true},             {L"clock$.txt", true},
      {L"a\\CLOCK$", true},           {L"com0.txt", true},          {L"LPT0", true},
      {L"com\u2074.txt", true},
      {L"", false},                  {L"..", false},               {L"..\\x", false},
      {L"../x", false},              {L"a\\..\\..\\x", false},     {L"a/../x", false},
      {L".", false},                 {L"a\\.\\b", false},          {L"a\\...\\b", false},
      {L"a\\.. \\b", false},         {L"\\x", false},              {L"/x", false},
      {L"\\\\server\\share\\x", false}, {L"C:\\x", false},          {L"C:x", false},
      {L"a\\b:stream", false},       {L"nul", false},              {L"NUL.txt", false},
      {L"a\\con", false},            {L"Aux.", false},             {L"com1", false},
      {L"LPT9.log", false},          {L"prn .txt", false},         {L"CONIN$", false},
      {L"conout$.txt", false},       {L"COM\u00b9.txt", false},    {L"a\\lpt\u00b2", false},
      {L"Com\u00b3 .log", false},    {L"a\x01b", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
}

TEST(ItemPaths, TargetsAreComposedFromFolderAndItem) {
  // Catches: doubled or missing separators in target paths, a wrong parent folder.
  EXPECT_EQ(AppendPath(L"C:\\dest", L"a\\b.txt"), L"C:\\dest\\a\\b.txt");
  EXPECT_EQ(AppendPath(L"C:\\dest\\", L"a\\b.txt"), L"C:\\dest\\a\\b.txt");
  EXPECT_EQ(AppendPath(L"C:/dest/", L"b.txt"), L"C:/dest/b.txt");
  EXPECT_EQ(AppendPath(L"", L"b.txt"), L"b.txt");
  EXPECT_EQ(ParentPath(L"C:\\a/b"), L"C:\\a/");
  EXPECT_EQ(ParentPath(L"C:/a\\b"), L"C:/a\\");
  EXPECT_EQ(ParentPath(L"C:\\a\\"), L"C:\\a\\");
  EXPECT_EQ(ParentPath(L"name"), L"");
}

TEST(ItemPaths, ItemsThatLandOnOneTargetAreFound) {
  // Catches: an archive whose later item replaces an earlier one (two of one path as
  // Windows compares names, several nameless items), deletes a folder already
  // extracted (a file named like a folder), or is written into a file taken for a
  // folder; and, the other way, a sound archive refused: folder items that are one
  // folder on Windows, names that differ in case outside U+0000-U+FFFF (the file
  // system's case table ends there).
  struct Item {
    const wchar_t* path;
    bool is_folder;
  };
  struct Case {
    const char* name;
    std::vector<Item> items;
    int clash;  // index of the item refused, -1 when all are accepted
  } const cases[] = {
      {"tree", {{L"a", true}, {L"a\\b.txt", false}, {L"a/c", true}, {L"a\\c\\d", false}, {L"e", false}}, -1},
      {"folder after its contents", {{L"a\\b.txt", false}, {L"a", true}}, -1},
      {"same path", {{L"a\\b.txt", false}, {L"x", false}, {L"a\\b.txt", false}}, 2},
      {"other case", {{L"Velmo.exe", false}, {L"VELMO.EXE", false}}, 1},
      {"non-ASCII case", {{L"\u00c4\u0416.txt", false}, {L"\u00e4\u0436.txt", false}}, 1},
      {"other separator", {{L"a/b.txt", false}, {L"a\\b.txt", false}}, 1},
      {"trailing dots and blanks", {{L"a.txt", false}, {L"a.txt. .", false}}, 1},
      {"doubled separator", {{L"a\\b", false}, {L"a\\\\b", false}}, 1},
      {"nameless items", {{L"[Content]", false}, {L"[Content]", false}}, 1},
      {"file, then folder of its name", {{L"a", false}, {L"a", true}}, 1},
      {"folder, then file of its name", {{L"a", true}, {L"A", false}}, 1},
      {"file, then item inside it", {{L"a", false}, {L"a\\b.txt", false}}, 1},
      {"item inside, then file of the folder's name", {{L"a\\b\\c", false}, {L"a\\b", false}}, 1},
      {"two folder items", {{L"a", true}, {L"a\\", true}}, -1},
      {"folder items that differ in case",
       {{L"Docs", true}, {L"docs", true}, {L"Docs\\a.txt", false}, {L"docs\\b.txt", false}}, -1},
      {"case outside the BMP", {{L"\U00010428.txt", false}, {L"\U00010400.txt", false}}, -1},
      {"folder, then file that differs in case", {{L"Docs", true}, {L"docs\\", false}}, 1},
  };
  for (const Case& c : cases) {
    ItemTargets targets;
    int refused = -1;
    for (size_t i = 0; i < c.items.size() && refused < 0; ++i)
      if (!targets.Add(c.items[i].path, c.items[i].is_folder)) refused = static_cast<int>(i);
    EXPECT_EQ(refused, c.clash) << c.name;
  }
}

namespace {

// Records overlapping calls and written counts that go backwards.
class WatchingCallback : public SevenZip::ProgressCallback {
 public:
  bool OnItemCount(uint32_t) override { return true; }
  bool OnItemList(const std::vector<std::wstring>&, const std::vector<uint64_t>&) override {
    return true;
  }
  void OnTotal(const std::wstring&, uint64_t) override { Enter(); Leave(); }
  void OnRatio(uint64_t, uint64_t written) override {
    Enter();
    if (written < last_written) ++went_back;
    last_written = written;
    ++ratio_calls;
    Leave();
  }
  void OnItemWritten(const std::wstring&, uint64_t) override {}
  void OnFinished(const std::wstring&) override {}
  bool OnBeforeItem(std::wstring&, std::wstring&) override { return true; }
  bool OnAfterItem(const std::wstring&, uint64_t) override { return true; }
  void OnRollbackItem(const std::wstring&) override {}

  void Enter() {
    if (inside.exchange(true)) ++overlaps;
    std::this_thread::yield();
  }
  void Leave() { inside = false; }

  std::atomic<bool> inside{false};
  std::atomic<int> overlaps{0};
  uint64_t last_written = 0;
  int went_back = 0;
  int ratio_calls = 0;
};

}  // namespace

TEST(ExtractCallback, ProgressFromEngineThreadsIsSerialisedAndMonotonic) {
  // Catches: the user's callback entered by two engine threads at once (torn totals,
  // racing progress posts), or a progress bar that jumps backwards.
  WatchingCallback watcher;
  auto callback = MakeCom<ArchiveExtractCallback>(nullptr, L"C:\\dest",
                                                  SevenZip::OverwriteMode::Replace, &watcher);
  ASSERT_TRUE(callback);
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&callback, t] {
      for (UInt64 i = 0; i < 3000; ++i) {
        const UInt64 in = i, out = i * 6 + t;
        callback->SetRatioInfo(&in, &out);
        if (i % 500 == 0) callback->SetTotal(1000000);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(watcher.overlaps.load(), 0);
  EXPECT_EQ(watcher.went_back, 0);
  EXPECT_GT(watcher.ratio_calls, 0);
}

TEST(ExtractCallback, AnItemThatDidNotDecodeFailsWithTheFirstCause) {
  // Catches: a CRC, data or method error of one item (or of a block, reported apart
  // from its items) accepted as a written file; a later, milder code replacing the
  // first real cause; an error handed back to the engine while its coder threads run
  // (it must finish decoding; the failure is recorded, not returned).
  namespace R = NArchive::NExtract::NOperationResult;
  struct Case {
    Int32 item_result;
    HRESULT expected;
  } const cases[] = {
      {R::kCRCError, HRESULT_FROM_WIN32(ERROR_CRC)},
      {R::kDataError, HRESULT_FROM_WIN32(ERROR_CRC)},
      {R::kUnsupportedMethod, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED)},
      {R::kUnexpectedEnd, HRESULT_FROM_WIN32(ERROR_HANDLE_EOF)},
      {R::kWrongPassword, HRESULT_FROM_WIN32(ERROR_INVALID_PASSWORD)},
  };
  for (const Case& c : cases) {
    auto callback = MakeCom<ArchiveExtractCallback>(nullptr, L"C:\\dest",
                                                    SevenZip::OverwriteMode::Replace, nullptr);
    EXPECT_EQ(callback->SetOperationResult(c.item_result), S_OK);
    EXPECT_EQ(callback->SetOperationResult(R::kDataAfterEnd), S_OK);
    EXPECT_EQ(callback->FirstFailure(), c.expected) << c.item_result;

    auto block = MakeCom<ArchiveExtractCallback>(nullptr, L"C:\\dest",
                                                 SevenZip::OverwriteMode::Replace, nullptr);
    EXPECT_EQ(block->ReportExtractResult(NArchive::NEventIndexType::kBlockIndex, 0, R::kOK), S_OK);
    EXPECT_EQ(block->FirstFailure(), S_OK);
    EXPECT_EQ(block->ReportExtractResult(NArchive::NEventIndexType::kBlockIndex, 0, c.item_result),
              S_OK);
    EXPECT_EQ(block->FirstFailure(), c.expected) << c.item_result;
  }
}

namespace {

// A folder of the test's own under the temporary folder, with "RESOURCES DATA\a.txt"
// and "RESOURCES DATA\Long File Name.txt" (3 bytes each) in it; removed with
// everything in it.
class AliasedTree {
 public:
  AliasedTree() {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    root_ = std::wstring(temp) + L"written_items_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(root_.c_str(), nullptr);
    CreateDirectoryW((root_ + L"RESOURCES DATA").c_str(), nullptr);
    for (const wchar_t* name : {L"RESOURCES DATA\\a.txt", L"RESOURCES DATA\\Long File Name.txt"}) {
      HANDLE handle = CreateFileW((root_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
      DWORD written = 0;
      WriteFile(handle, "abc", 3, &written, nullptr);
      CloseHandle(handle);
    }
  }
  ~AliasedTree() { SevenZip::intl::RemovePath(root_.substr(0, root_.size() - 1)); }

  const std::wstring& root() const { return root_; }
  // The 8.3 name that the file system gives the last level of a path below the root
  // (its own making: RESOUR~1 on NTFS, a hash of the name on Wine).
  std::wstring ShortName(const std::wstring& relative_path) const {
    const std::wstring path = Short(root_ + relative_path);
    return path.substr(path.find_last_of(L'\\') + 1);
  }
  // The root by its own 8.3 name, with its last separator.
  std::wstring ShortRoot() const {
    std::wstring path = Short(root_);
    if (path.back() != L'\\') path += L'\\';
    return path;
  }

 private:
  static std::wstring Short(const std::wstring& path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path.c_str(), buffer, MAX_PATH);
    return length && length < MAX_PATH ? buffer : path;
  }

  std::wstring root_;
};

}  // namespace

TEST(WrittenItems, OnlyItemsOnDiskAsWrittenPass) {
  // Catches: an item reported written that is missing, of another size, a file where a
  // folder was written (or the other way), or reached only through another's 8.3 short
  // name (a file written into another folder, a folder item that was never made) taken
  // for a success; and, the other way, an item without a size refused for its size, or
  // its own path refused for its case, separators or trailing dots, or for a destination
  // given by its short name.
  AliasedTree tree;
  const std::wstring alias = tree.ShortName(L"RESOURCES DATA");
  ASSERT_NE(alias, L"RESOURCES DATA");
  ASSERT_NE(tree.ShortRoot(), tree.root());
  const uint64_t three = 3, four = 4, zero = 0;
  const HRESULT fails = SevenZip::intl::NotOnDiskFailure();
  struct Case {
    const char* name;
    std::wstring relative_path;
    bool is_folder;
    const uint64_t* size;
    HRESULT expected;
  } const cases[] = {
      {"file of its size", L"RESOURCES DATA\\a.txt", false, &three, S_OK},
      {"file without a size", L"RESOURCES DATA\\a.txt", false, nullptr, S_OK},
      {"folder", L"RESOURCES DATA", true, nullptr, S_OK},
      {"other case, separator, trailing dot", L"resources data/A.TXT.", false, &three, S_OK},
      {"file of another size", L"RESOURCES DATA\\a.txt", false, &four, fails},
      {"file missing", L"b.txt", false, &zero, fails},
      {"folder missing", L"e", true, nullptr, fails},
      {"a folder where a file was written", L"RESOURCES DATA", false, &zero, fails},
      {"a file where a folder was written", L"RESOURCES DATA\\a.txt", true, nullptr, fails},
      {"file through the folder's short name", alias + L"\\a.txt", false, &three, fails},
      {"folder by its short name", alias, true, nullptr, fails},
  };
  for (const std::wstring& root : {tree.root(), tree.ShortRoot()}) {
    for (const Case& c : cases) {
      WrittenItems items;
      items.AddFolder(root + L"RESOURCES DATA", root.size());
      if (c.is_folder)
        items.AddFolder(root + c.relative_path, root.size());
      else
        items.AddFile(root + c.relative_path, root.size(), c.size);
      items.AddFile(root + L"RESOURCES DATA\\a.txt", root.size(), &three);
      EXPECT_EQ(items.CheckOnDisk(), c.expected) << c.name;
    }
  }
  EXPECT_EQ(WrittenItems().CheckOnDisk(), S_OK);
}

TEST(WrittenItems, AnExistingTargetIsOwnOnlyAtItsOwnNames) {
  // Catches: a file deleted and replaced through its folder's or its own 8.3 short name
  // (another item's file lost); and, the other way, an item's own file of an earlier
  // installation refused for its case or separators.
  AliasedTree tree;
  const std::wstring folder_alias = tree.ShortName(L"RESOURCES DATA");
  const std::wstring file_alias = tree.ShortName(L"RESOURCES DATA\\Long File Name.txt");
  ASSERT_NE(file_alias, L"Long File Name.txt");
  struct Case {
    std::wstring relative_path;
    bool own;
  } const cases[] = {
      {L"RESOURCES DATA\\a.txt", true},
      {L"resources data/LONG FILE NAME.TXT", true},
      {L"b.txt", true},  // nothing there: nothing to protect
      {folder_alias + L"\\a.txt", false},
      {folder_alias, false},
      {L"RESOURCES DATA\\" + file_alias, false},
      {folder_alias + L"\\" + file_alias, false},
  };
  SevenZip::intl::OnDiskNames names;
  for (const Case& c : cases) {
    const std::wstring target = tree.root() + c.relative_path;
    EXPECT_EQ(SevenZip::intl::ExistingTargetIsOwn(names, target, tree.root().size()), c.own)
        << c.relative_path.c_str();
  }
}
