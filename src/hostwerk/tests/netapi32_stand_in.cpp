// Test-only stand-in for netapi32.dll: answers the domain query of UtilCommon with what the
// variable VELMO_TEST_DOMAIN says, since Wine's own answer names no DNS domain (the same
// empty text as a failure). Loaded instead of the system's DLL where the test asks for it
// (WINEDLLOVERRIDES=netapi32=n and this file beside the host).
//   VELMO_TEST_DOMAIN unset or "fail": the query fails (ERROR_ACCESS_DENIED);
//   "null": it succeeds without a DNS name; anything else: that text is the name.
#include <windows.h>
#include <dsrole.h>

#include <cwchar>

namespace {

// The answer and its strings in one block, as the system hands it out.
struct Answer {
  DSROLE_PRIMARY_DOMAIN_INFO_BASIC basic;
  wchar_t dns_name[256];
};

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI DsRoleGetPrimaryDomainInformation(
    LPCWSTR, DSROLE_PRIMARY_DOMAIN_INFO_LEVEL level, PBYTE* buffer) {
  wchar_t setting[256] = {};
  const DWORD length = GetEnvironmentVariableW(L"VELMO_TEST_DOMAIN", setting, 256);
  if (length == 0 || length >= 256 || std::wcscmp(setting, L"fail") == 0 ||
      level != DsRolePrimaryDomainInfoBasic || buffer == nullptr) {
    return ERROR_ACCESS_DENIED;
  }
  auto* answer = static_cast<Answer*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(Answer)));
  if (answer == nullptr) return ERROR_NOT_ENOUGH_MEMORY;
  answer->basic.MachineRole = DsRole_RoleMemberWorkstation;
  if (std::wcscmp(setting, L"null") != 0) {
    std::wcscpy(answer->dns_name, setting);
    answer->basic.DomainNameDns = answer->dns_name;
  }
  *buffer = reinterpret_cast<PBYTE>(answer);
  return ERROR_SUCCESS;
}

extern "C" __declspec(dllexport) VOID WINAPI DsRoleFreeMemory(PVOID buffer) {
  if (buffer != nullptr) HeapFree(GetProcessHeap(), 0, buffer);
}
