// Test driver of the fuzz test (test_fuzz.py): extracts many archives one after another
// in this one process, through the installer's own path (UnZip::ExtractFromMemory),
// each into the same empty destination folder, and prints what came out as UTF-8
// "@key=value" lines for the test to judge:
//
//   extract_fuzz <list> <folder> <trash>
//
// <list> holds one archive path per line (UTF-8). After each archive the destination
// folder is moved into the folder <trash> as "N" (one rename instead of a delete per
// item, which Wine makes slow); the test deletes the trash afterwards.
//
//   @case=N                      before archive N (0-based) is extracted
//   @outcome=N|completions|text  the completion reports and the last one's text
//   @file=N|path|size|crc32      after a "success": each file written (path with "\")
//   @dir=N|path                  ... and each folder
//   @item=N|kind|size|crc32|path ... and each item as the engine lists it (kind: file,
//                                dir or anti; crc32 0 when the item has none; the path
//                                as it stands, empty when the item has none)
//   @outside=N|name              anything that appeared beside the destination folder
//   @stuck=N|path                the destination could not be moved away afterwards
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <shlwapi.h>

#include "C/7zCrc.h"
#include "base/util/string_util.h"
#include "setup/installer/unzip/unzip.h"
#include "setup/sevenzip/archive_engine.h"
#include "setup/sevenzip/prop_variant.h"
#include "setup/sevenzip/stream_wrappers.h"

namespace {

void Report(const char* key, const std::string& value) {
  printf("@%s=%s\n", key, value.c_str());
  fflush(stdout);
}

std::string Utf8(const std::wstring& text) { return nbase::UTF16ToUTF8(text); }

class CountingCallback : public UnZipCallback {
 public:
  void OnProgressCallback(uint64_t, uint64_t) override {}
  void OnCompletedCallback(const std::wstring& result) override {
    ++completions;
    text = result;
  }
  int completions = 0;
  std::wstring text;
};

// The names in a folder, without "." and "..".
std::vector<WIN32_FIND_DATAW> Entries(const std::wstring& folder) {
  std::vector<WIN32_FIND_DATAW> entries;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return entries;
  do {
    const std::wstring name = data.cFileName;
    if (name != L"." && name != L"..") entries.push_back(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return entries;
}

uint32_t FileCrc(const std::wstring& path, uint64_t& size) {
  std::ifstream in(path.c_str(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size = bytes.size();
  return CrcCalc(bytes.data(), bytes.size());
}

void ReportTree(const std::string& index, const std::wstring& root, const std::wstring& relative) {
  for (const WIN32_FIND_DATAW& entry : Entries(relative.empty() ? root : root + L"\\" + relative)) {
    const std::wstring item = relative.empty() ? entry.cFileName : relative + L"\\" + entry.cFileName;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
      Report("dir", index + "|" + Utf8(item));
      ReportTree(index, root, item);
    } else {
      uint64_t size = 0;
      const uint32_t crc = FileCrc(root + L"\\" + item, size);
      char tail[40];
      snprintf(tail, sizeof tail, "|%llu|%08x", static_cast<unsigned long long>(size), crc);
      Report("file", index + "|" + Utf8(item) + tail);
    }
  }
}

// One property of an item as a number: 0 when it is not a number.
uint64_t NumberProperty(IInArchive* handler, UInt32 index, PROPID id) {
  SevenZip::intl::ScopedPropVariant value;
  if (handler->GetProperty(index, id, &value) != S_OK) return 0;
  switch ((*value).vt) {
    case VT_BOOL: return (*value).boolVal != VARIANT_FALSE;
    case VT_UI4: return (*value).ulVal;
    case VT_UI8: return (*value).uhVal.QuadPart;
    default: return 0;
  }
}

// The archive's items as the engine reads them: what the tree on disk is compared with.
void ReportListedItems(const std::string& index, const std::vector<char>& bytes) {
  using SevenZip::intl::ComPtr;
  ComPtr<IStream> memory;
  *memory.Receive() = SHCreateMemStream(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
  ComPtr<IInArchive> handler = SevenZip::CreateArchiveHandler(SevenZip::ArchiveFormat::SevenZip);
  ComPtr<SevenZip::intl::InStreamWrapper> in = SevenZip::intl::MakeCom<SevenZip::intl::InStreamWrapper>(memory.Get());
  if (!memory || !handler || !in || handler->Open(in.Get(), nullptr, nullptr) != S_OK) {
    Report("item", index + "|unreadable|0|0|");
    return;
  }
  UInt32 count = 0;
  handler->GetNumberOfItems(&count);
  for (UInt32 item = 0; item < count; ++item) {
    SevenZip::intl::ScopedPropVariant path;
    handler->GetProperty(item, kpidPath, &path);
    const std::wstring name = (*path).vt == VT_BSTR && (*path).bstrVal ? (*path).bstrVal : L"";
    const char* kind = NumberProperty(handler.Get(), item, kpidIsAnti) ? "anti"
                       : NumberProperty(handler.Get(), item, kpidIsDir) ? "dir"
                                                                         : "file";
    char fields[64];
    snprintf(fields, sizeof fields, "|%llu|%08x|",
             static_cast<unsigned long long>(NumberProperty(handler.Get(), item, kpidSize)),
             static_cast<unsigned>(NumberProperty(handler.Get(), item, kpidCRC)));
    Report("item", index + "|" + kind + fields + Utf8(name));
  }
  handler->Close();
}

struct Places {
  std::wstring folder;       // the destination
  std::wstring parent;       // the folder that holds it, and nothing else
  std::wstring folder_name;  // its name in the parent
  std::wstring trash;
};

void ExtractOne(const std::string& index, const std::wstring& archive, const Places& places) {
  const std::wstring& folder = places.folder;
  Report("case", index);
  std::ifstream in(archive.c_str(), std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  CountingCallback callback;
  {
    UnZip unzip;
    unzip.ExtractFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()), folder, &callback);
  }
  Report("outcome", index + "|" + std::to_string(callback.completions) + "|" + Utf8(callback.text));
  if (callback.completions == 1 && callback.text == L"success") {
    ReportTree(index, folder, L"");
    ReportListedItems(index, bytes);
  }
  int moved = 0;
  for (const WIN32_FIND_DATAW& entry : Entries(places.parent)) {
    if (places.folder_name != entry.cFileName) Report("outside", index + "|" + Utf8(entry.cFileName));
    const std::wstring trash = places.trash + L"\\" + nbase::UTF8ToUTF16(index) + L"-" + std::to_wstring(moved++);
    if (!MoveFileW((places.parent + L"\\" + entry.cFileName).c_str(), trash.c_str()))
      Report("stuck", index + "|" + Utf8(entry.cFileName));
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: extract_fuzz <list> <folder> <trash>\n");
    return 2;
  }
  CrcGenerateTable();
  Places places;
  places.folder = argv[2];
  places.trash = argv[3];
  const size_t slash = places.folder.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return 2;
  places.parent = places.folder.substr(0, slash);
  places.folder_name = places.folder.substr(slash + 1);
  CreateDirectoryW(places.parent.c_str(), nullptr);
  CreateDirectoryW(places.trash.c_str(), nullptr);
  std::ifstream list(argv[1]);
  std::string line;
  for (size_t index = 0; std::getline(list, line); ++index) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) ExtractOne(std::to_string(index), nbase::UTF8ToUTF16(line), places);
  }
  Report("done", "");
  return 0;
}
