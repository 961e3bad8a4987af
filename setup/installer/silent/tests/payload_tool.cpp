// Test helper: replaces (or, without an archive, removes) the payload resource "ZIP" 132
// of a copy of velmo_setup.exe, so tests can run the real installer around a damaged,
// hostile or missing payload.
//   payload_tool <installer.exe> [<archive>]
// The executable's resources are rewritten as a whole (every other resource is copied
// as it is): the system's deletion of a single resource is not reliable everywhere.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

struct Resource {
  std::wstring type;  // "#<n>" for a numeric type
  std::wstring name;  // "#<n>" for a numeric name
  WORD language;
  std::vector<char> data;
};

std::wstring Key(LPCWSTR id) {
  return IS_INTRESOURCE(id) ? L"#" + std::to_wstring(reinterpret_cast<ULONG_PTR>(id)) : id;
}

LPCWSTR Id(const std::wstring& key) {
  return key[0] == L'#' ? MAKEINTRESOURCEW(_wtoi(key.c_str() + 1)) : key.c_str();
}

struct Collector {
  HMODULE module;
  std::vector<Resource> resources;
  std::wstring type, name;
};

BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR param) {
  auto* c = reinterpret_cast<Collector*>(param);
  HRSRC found = FindResourceExW(module, type, name, language);
  HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
  const char* bytes = loaded ? static_cast<const char*>(LockResource(loaded)) : nullptr;
  if (bytes)
    c->resources.push_back({c->type, c->name, language,
                            std::vector<char>(bytes, bytes + SizeofResource(module, found))});
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR param) {
  auto* c = reinterpret_cast<Collector*>(param);
  c->name = Key(name);
  EnumResourceLanguagesW(module, type, name, OnLanguage, param);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR param) {
  auto* c = reinterpret_cast<Collector*>(param);
  c->type = Key(type);
  EnumResourceNamesW(module, type, OnName, param);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: payload_tool <installer.exe> [<archive>]\n");
    return 2;
  }
  std::vector<char> archive;
  if (argc >= 3) {
    std::ifstream in(argv[2], std::ios::binary);
    if (!in) return 3;
    archive.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  Collector collector;
  collector.module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!collector.module) return 4;
  EnumResourceTypesW(collector.module, OnType, reinterpret_cast<LONG_PTR>(&collector));
  FreeLibrary(collector.module);

  HANDLE update = BeginUpdateResourceW(argv[1], TRUE);
  if (!update) return 5;
  BOOL ok = TRUE;
  WORD payload_language = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);
  for (Resource& r : collector.resources) {
    if (r.type == L"ZIP" && r.name == L"#132") {
      payload_language = r.language;
      continue;
    }
    ok = ok && UpdateResourceW(update, Id(r.type), Id(r.name), r.language, r.data.data(),
                               static_cast<DWORD>(r.data.size()));
  }
  if (!archive.empty())
    ok = ok && UpdateResourceW(update, L"ZIP", MAKEINTRESOURCEW(132), payload_language,
                               archive.data(), static_cast<DWORD>(archive.size()));
  if (!EndUpdateResourceW(update, !ok)) return 6;
  return ok ? 0 : 7;
}
