#include "base/zip/zip_reader.h"

#include <windows.h>

#include <unzip.h>

#include <algorithm>
#include <cstring>

#include "base/util/string_util.h"

namespace nbase {
namespace {

// minizip reads through these callbacks; `opaque` is the archive's memory cursor.
struct MemoryCursor {
  const unsigned char* data = nullptr;
  ZPOS64_T size = 0;
  ZPOS64_T position = 0;
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* cursor = static_cast<MemoryCursor*>(stream);
  ZPOS64_T left = cursor->position < cursor->size ? cursor->size - cursor->position : 0;
  uLong count = static_cast<uLong>(std::min<ZPOS64_T>(size, left));
  std::memcpy(buffer, cursor->data + cursor->position, count);
  cursor->position += count;
  return count;
}

uLong ZCALLBACK WriteMemory(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK TellMemory(voidpf, voidpf stream) {
  return static_cast<MemoryCursor*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* cursor = static_cast<MemoryCursor*>(stream);
  ZPOS64_T base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: base = 0; break;
    case ZLIB_FILEFUNC_SEEK_CUR: base = cursor->position; break;
    case ZLIB_FILEFUNC_SEEK_END: base = cursor->size; break;
    default: return -1;
  }
  if (offset > cursor->size || base > cursor->size - offset) return -1;
  cursor->position = base + offset;
  return 0;
}

int ZCALLBACK CloseMemory(voidpf, voidpf) { return 0; }
int ZCALLBACK ErrorMemory(voidpf, voidpf) { return 0; }

std::string ToArchivePath(const std::wstring& path) {
  std::wstring normal = path;
  std::replace(normal.begin(), normal.end(), L'\\', L'/');
  return UTF16ToUTF8(normal);
}

std::wstring FromArchiveName(const char* name, uLong flags) {
  // Bit 11 marks UTF-8 names; others are in the OEM code page of the packer.
  if (flags & (1u << 11)) return UTF8ToUTF16(name);
  int size = ::MultiByteToWideChar(CP_OEMCP, 0, name, -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<size_t>(size - 1), L'\0');
  ::MultiByteToWideChar(CP_OEMCP, 0, name, -1, &out[0], size);
  return out;
}

constexpr int kCaseInsensitive = 2;

}  // namespace

struct ZipReader::Archive {
  MemoryCursor cursor;
  std::string password;
  unzFile file = nullptr;
  ~Archive() {
    if (file) unzClose(file);
  }
};

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;

bool ZipReader::OpenFromMemory(const void* data, size_t size, const std::string& password) {
  std::lock_guard<std::mutex> guard(lock_);
  archive_.reset();
  if (!data || size == 0) return false;
  auto archive = std::make_unique<Archive>();
  archive->cursor.data = static_cast<const unsigned char*>(data);
  archive->cursor.size = size;
  archive->password = password;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenMemory;
  functions.zread_file = ReadMemory;
  functions.zwrite_file = WriteMemory;
  functions.ztell64_file = TellMemory;
  functions.zseek64_file = SeekMemory;
  functions.zclose_file = CloseMemory;
  functions.zerror_file = ErrorMemory;
  functions.opaque = &archive->cursor;
  archive->file = unzOpen2_64("memory", &functions);
  if (!archive->file) return false;
  archive_ = std::move(archive);
  return true;
}

void ZipReader::Close() {
  std::lock_guard<std::mutex> guard(lock_);
  archive_.reset();
}

bool ZipReader::IsOpen() const {
  std::lock_guard<std::mutex> guard(lock_);
  return archive_ != nullptr;
}

bool ZipReader::HasEntry(const std::wstring& path) {
  std::lock_guard<std::mutex> guard(lock_);
  return archive_ && unzLocateFile(archive_->file, ToArchivePath(path).c_str(), kCaseInsensitive) == UNZ_OK;
}

bool ZipReader::ReadEntry(const std::wstring& path, std::string* contents) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!contents || !archive_) return false;
  unzFile file = archive_->file;
  if (unzLocateFile(file, ToArchivePath(path).c_str(), kCaseInsensitive) != UNZ_OK) return false;
  unz_file_info64 info;
  if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  // The password matters only for encrypted entries (flag bit 0), which this minizip
  // build cannot decrypt: they fail here whatever the password.
  const bool encrypted = (info.flag & 1) != 0;
  int opened = encrypted ? unzOpenCurrentFilePassword(file, archive_->password.c_str())
                         : unzOpenCurrentFile(file);
  if (opened != UNZ_OK) return false;
  std::string data;
  data.reserve(static_cast<size_t>(std::min<ZPOS64_T>(info.uncompressed_size, 256u << 20)));
  char buffer[16384];
  int read = 0;
  while ((read = unzReadCurrentFile(file, buffer, sizeof(buffer))) > 0) data.append(buffer, read);
  // unzCloseCurrentFile reports a CRC mismatch (wrong password, damaged data).
  bool ok = read == 0 && unzCloseCurrentFile(file) == UNZ_OK;
  if (read < 0) unzCloseCurrentFile(file);
  if (!ok) return false;
  *contents = std::move(data);
  return true;
}

std::vector<std::wstring> ZipReader::ListEntries() {
  std::lock_guard<std::mutex> guard(lock_);
  std::vector<std::wstring> entries;
  if (!archive_) return entries;
  unzFile file = archive_->file;
  for (int status = unzGoToFirstFile(file); status == UNZ_OK; status = unzGoToNextFile(file)) {
    unz_file_info64 info;
    char name[1024];
    if (unzGetCurrentFileInfo64(file, &info, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
      break;
    entries.push_back(FromArchiveName(name, info.flag));
  }
  return entries;
}

}  // namespace nbase
