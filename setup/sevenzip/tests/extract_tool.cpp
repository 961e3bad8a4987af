// Test driver for the black-box tests of the extraction wrapper and the payload
// adaptor: runs one operation and prints what the callbacks saw as "@key=value" lines
// (UTF-8) between the wrapper's own console lines.
//
//   extract_tool list <archive> [format]     items as the wrapper reads them
//   extract_tool extract <archive> <folder> [N]
//                                            SevenZipExtractor::ExtractToFolder; with N,
//                                            the process crashes (access violation) when
//                                            the N-th item has been written
//   extract_tool unzip <archive> <folder>    UnZip::ExtractFromMemory of the file's bytes
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/util/string_util.h"
#include "setup/installer/unzip/unzip.h"
#include "setup/sevenzip/sevenzip_extractor.h"

namespace {

void Report(const char* key, const std::string& value) {
  std::string escaped;
  for (char c : value) escaped += (c == '\r') ? "\\r" : (c == '\n') ? "\\n" : std::string(1, c);
  printf("@%s=%s\n", key, escaped.c_str());
  fflush(stdout);
}

void Report(const char* key, unsigned long long value) { Report(key, std::to_string(value)); }

std::string Hex(HRESULT code) {
  char text[16];
  snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(code));
  return text;
}

class RecordingProgress : public SevenZip::ProgressCallback {
 public:
  bool OnItemCount(uint32_t count) override {
    Report("item_count", count);
    return true;
  }
  bool OnItemList(const std::vector<std::wstring>& paths, const std::vector<uint64_t>&) override {
    Report("item_list", paths.size());
    return true;
  }
  void OnTotal(const std::wstring&, uint64_t total) override { Report("total", total); }
  void OnRatio(uint64_t, uint64_t written) override { last_written = written; }
  void OnItemWritten(const std::wstring& path, uint64_t size) override {
    if (++items_written == crash_after_items) {
      int* volatile nowhere = nullptr;  // volatile: the store must not be optimised away
      *nowhere = 1;
    }
    Report("written", nbase::UTF16ToUTF8(path) + "|" + std::to_string(size));
  }
  void OnFinished(const std::wstring& path) override { Report("finished", nbase::UTF16ToUTF8(path)); }
  bool OnBeforeItem(std::wstring&, std::wstring&) override { return true; }
  bool OnAfterItem(const std::wstring&, uint64_t) override { return true; }
  void OnRollbackItem(const std::wstring&) override {}

  uint64_t last_written = 0;
  int items_written = 0;
  int crash_after_items = 0;  // 0: never
};

class RecordingUnZip : public UnZipCallback {
 public:
  void OnProgressCallback(uint64_t done, uint64_t total) override {
    if (progress_calls++ == 0) Report("first_progress", std::to_string(done) + "/" + std::to_string(total));
    if (done < last_done) Report("progress_went_back", done);
    last_done = done;
    last_total = total;
  }
  void OnCompletedCallback(const std::wstring& result) override {
    Report("progress_calls", progress_calls);
    Report("last_progress", std::to_string(last_done) + "/" + std::to_string(last_total));
    Report("completed", nbase::UTF16ToUTF8(result));
  }
  uint64_t progress_calls = 0, last_done = 0, last_total = 0;
};

LONG WINAPI EndProcessOnCrash(EXCEPTION_POINTERS* exception) {
  TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
}

int List(const std::wstring& archive, const wchar_t* format) {
  SevenZip::SevenZipArchive info;
  info.SetArchivePath(archive);
  if (format) info.SetFormat(static_cast<SevenZip::ArchiveFormat>(_wtoi(format)));
  Report("format", static_cast<unsigned long long>(info.GetFormat()));
  const uint32_t count = info.GetItemCount();
  Report("count", count);
  const std::vector<std::wstring> paths = info.GetItemPaths();
  const std::vector<uint32_t> sizes = info.GetItemSizes();
  for (size_t i = 0; i < paths.size(); ++i) Report("item", nbase::UTF16ToUTF8(paths[i]) + "|" + std::to_string(sizes[i]));
  return 0;
}

int Extract(const std::wstring& archive, const std::wstring& folder, int crash_after_items) {
  SevenZip::SevenZipExtractor extractor;
  extractor.SetArchivePath(archive);
  RecordingProgress progress;
  progress.crash_after_items = crash_after_items;
  // A crash ends the process at once instead of waiting for a debugger (Wine starts one
  // whatever the error mode); the extraction's own filter runs before this one.
  if (crash_after_items) SetUnhandledExceptionFilter(EndProcessOnCrash);
  const HRESULT result = extractor.ExtractToFolder(folder, &progress, nullptr);
  Report("last_written", progress.last_written);
  Report("format", static_cast<unsigned long long>(extractor.GetFormat()));
  Report("result", Hex(result));
  Report("error", nbase::UTF16ToUTF8(extractor.GetLastErrorText()));
  return 0;
}

int Unzip(const std::wstring& archive, const std::wstring& folder) {
  std::ifstream in(archive.c_str(), std::ios::binary);
  if (!in) return 2;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  UnZip unzip;
  RecordingUnZip callback;
  const HRESULT result = unzip.ExtractFromMemory(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                                 folder, &callback);
  Report("result", Hex(result));
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc >= 3 && std::wstring(argv[1]) == L"list") return List(argv[2], argc >= 4 ? argv[3] : nullptr);
  if (argc >= 4 && std::wstring(argv[1]) == L"extract")
    return Extract(argv[2], argv[3], argc >= 5 ? _wtoi(argv[4]) : 0);
  if (argc >= 4 && std::wstring(argv[1]) == L"unzip") return Unzip(argv[2], argv[3]);
  fprintf(stderr, "usage: extract_tool list|extract|unzip <archive> [folder|format]\n");
  return 2;
}
