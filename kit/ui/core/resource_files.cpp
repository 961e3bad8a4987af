#include "ui/core/resource_files.h"

#include <windows.h>

#include <vector>

#include "ui/core/attribute_values.h"
#include "base/win/scoped_handle.h"

namespace ui {
namespace {

struct ResourceState {
  std::wstring root;
  std::shared_ptr<SkinArchive> archive;
};

ResourceState& State() {
  static ResourceState state;
  return state;
}

// Archive member names use '/', have no empty, "." or ".." parts ("form/../public/x.png"
// is "public/x.png"; a ".." above the top is dropped).
std::string NormaliseMemberPath(const std::wstring& path) {
  std::vector<std::wstring> parts;
  std::wstring part;
  auto flush = [&] {
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (wchar_t c : path) {
    if (c == L'\\' || c == L'/') flush();
    else part.push_back(c);
  }
  flush();
  std::wstring joined;
  for (size_t i = 0; i < parts.size(); ++i) joined += (i ? L"/" : L"") + parts[i];
  return WideToUtf8(joined);
}

std::wstring NormaliseDiskPath(std::wstring path) {
  for (auto& c : path) {
    if (c == L'/') c = L'\\';
  }
  return path;
}

}  // namespace

void ResourceFiles::SetResourceRoot(const std::wstring& root) {
  std::wstring r = root;
  if (!r.empty() && r.back() != L'\\' && r.back() != L'/') r.push_back(L'\\');
  State().root = r;
}

const std::wstring& ResourceFiles::ResourceRoot() { return State().root; }

void ResourceFiles::SetSkinArchive(std::shared_ptr<SkinArchive> archive) {
  State().archive = std::move(archive);
}

bool ResourceFiles::IsUsingZip() { return State().archive != nullptr; }

std::wstring ResourceFiles::FullPath(const std::wstring& relative) {
  return State().root + relative;
}

bool ResourceFiles::Read(const std::wstring& relative, std::string* data) {
  return ReadFullPath(FullPath(relative), data);
}

bool ResourceFiles::ReadFullPath(const std::wstring& path, std::string* data) {
  if (State().archive) return ReadZipMember(path, data);
  return ReadDiskFile(NormaliseDiskPath(path), data);
}

bool ResourceFiles::ReadZipMember(const std::wstring& path, std::string* data) {
  if (!State().archive) return false;
  return State().archive->ReadMember(NormaliseMemberPath(path), data);
}

bool ResourceFiles::Exists(const std::wstring& relative) {
  std::string ignored;
  return Read(relative, &ignored);
}

bool ReadDiskFile(const std::wstring& path, std::string* data, size_t max_bytes) {
  data->clear();
  nbase::win::ScopedFileHandle owner(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!owner) return false;
  HANDLE file = owner.get();
  bool ok = true;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file, &size)) {
    ok = false;
  } else {
    unsigned long long want = static_cast<unsigned long long>(size.QuadPart);
    if (want > max_bytes) want = max_bytes;
    if (want > 0x7FFFFFFFull) {
      ok = false;
    } else {
      data->resize(static_cast<size_t>(want));
      size_t done = 0;
      while (done < data->size()) {
        DWORD got = 0;
        if (!ReadFile(file, data->data() + done, static_cast<DWORD>(data->size() - done), &got,
                      nullptr) ||
            got == 0) {
          break;
        }
        done += got;
      }
      data->resize(done);
    }
  }
  if (!ok) data->clear();
  return ok;
}

}  // namespace ui
