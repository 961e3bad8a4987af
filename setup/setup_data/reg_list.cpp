// The registry write and delete lists: the installation's registry entries, how requests
// join records, and how a record is applied.

#include <windows.h>
#include <shlwapi.h>

#include "base/win/scoped_handle.h"
#include "setup_data.h"
#include "setup_data_state.h"

namespace {

using setup_data::State;

constexpr wchar_t kHkcu[] = L"HKEY_CURRENT_USER";
constexpr wchar_t kHklm[] = L"HKEY_LOCAL_MACHINE";
constexpr wchar_t kHkcr[] = L"HKEY_CLASSES_ROOT";
constexpr wchar_t kAppPathsKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\velmo.exe";
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Pelaro";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kProtocolKey[] = L"velmo";
constexpr wchar_t kProtocolCommandKey[] = L"velmo\\shell\\open\\command";
constexpr wchar_t kMachineProtocolCommandKey[] = L"SOFTWARE\\Classes\\velmo\\shell\\open\\command";

struct RegWriteRow {
  const wchar_t* root_name;
  const wchar_t* sub_key;
  const wchar_t* value_name;
  const wchar_t* data;
};

// The installation's entries. The Run value's switch is written "/autorun" and stored as
// "\autorun" (mode 1 turns every slash); the client reads it in that form.
const RegWriteRow kWriteRows[] = {
    {kHkcu, kAppPathsKey, L"", L"$INSTDIR/velmo.exe"},
    {kHkcu, kUninstallKey, L"DisplayName", L"Pelaro"},
    {kHkcu, kUninstallKey, L"UninstallString", L"$INSTDIR/uninstall.exe"},
    {kHkcu, kUninstallKey, L"DisplayIcon", L"$INSTDIR/velmo.exe"},
    {kHkcu, kUninstallKey, L"DisplayVersion", L"1.0.0.0"},
    {kHkcu, kUninstallKey, L"Publisher", L"Corvane"},
    {kHkcu, kRunKey, L"redovodu", L"\"$INSTDIR/velmo.exe\" /autorun 1"},
    {kHkcr, kProtocolKey, L"", L"URL Protocol"},
    {kHkcr, kProtocolKey, L"URL Protocol", L"$INSTDIR/velmo.exe"},
    {kHkcr, kProtocolCommandKey, L"", L"\"$INSTDIR/velmo.exe\" \"%1\""},
    {kHklm, kMachineProtocolCommandKey, L"", L"\"$INSTDIR/velmo.exe\" \"%1\""},
};

HKEY RootKey(const std::wstring& root_name) {
  if (root_name == kHkcu) return HKEY_CURRENT_USER;
  if (root_name == kHklm) return HKEY_LOCAL_MACHINE;
  if (root_name == kHkcr) return HKEY_CLASSES_ROOT;
  return nullptr;
}

RegItem* FindRecord(std::vector<RegItem>* list, const std::wstring& root_name,
                    const std::wstring& sub_key) {
  for (RegItem& item : *list) {
    if (item.root_name == root_name && item.sub_key == sub_key) return &item;
  }
  return nullptr;
}

bool CopyRecord(const std::vector<RegItem>& list, size_t index, RegItem* item) {
  if (index >= list.size()) return false;
  *item = list[index];
  return true;
}

}  // namespace

bool CSetupData::ApplyRegValue(const RegValue& value, HKEY key, int delete_flag) {
  if (delete_flag) return RegDeleteValueW(key, value.data.c_str()) == ERROR_SUCCESS;
  const DWORD bytes = static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t));
  return RegSetValueExW(key, value.value_name.c_str(), 0, REG_SZ,
                        reinterpret_cast<const BYTE*>(value.data.c_str()), bytes) == ERROR_SUCCESS;
}

bool CSetupData::ApplyRegItem(RegItem item) {
  if (item.root_name.empty() || item.sub_key.empty()) return false;
  HKEY root = RootKey(item.root_name);
  if (!root) return false;

  if (item.values.empty()) {
    if (!item.delete_flag) return false;
    return SHDeleteKeyW(root, item.sub_key.c_str()) == ERROR_SUCCESS;
  }
  // Delete records open (and if need be create) their key too.
  nbase::win::ScopedRegKey key;
  if (RegCreateKeyExW(root, item.sub_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                      key.put(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  for (const RegValue& value : item.values) ApplyRegValue(value, key.get(), item.delete_flag);
  return true;
}

void CSetupData::AddRegDeleteItem(const std::wstring& root_name, const std::wstring& sub_key,
                                  const std::wstring& value_name) {
  RegValue value{ExpandPathMacros(value_name, 1), L""};
  std::vector<RegItem>& list = State().reg_delete_list;
  if (RegItem* record = FindRecord(&list, root_name, sub_key)) {
    // A record without values deletes the whole key, which covers every value.
    if (!record->values.empty()) record->values.push_back(std::move(value));
    return;
  }
  RegItem item{root_name, sub_key, {}, 1};
  if (!value_name.empty()) item.values.push_back(std::move(value));
  list.push_back(std::move(item));
}

void CSetupData::AddRegWriteItem(const std::wstring& root_name, const std::wstring& sub_key,
                                 const std::wstring& data, const std::wstring& value_name) {
  RegValue value{ExpandPathMacros(data, 1), ExpandPathMacros(value_name, 0)};
  std::vector<RegItem>& list = State().reg_write_list;
  if (RegItem* record = FindRecord(&list, root_name, sub_key)) {
    record->values.push_back(std::move(value));
    return;
  }
  list.push_back(RegItem{root_name, sub_key, {std::move(value)}, 0});
}

void CSetupData::QueueOldAutorunRemoval() { AddRegDeleteItem(kHkcu, kRunKey, L"cvim"); }

unsigned CSetupData::BuildDeleteRegList() {
  std::vector<RegItem>& list = State().reg_delete_list;
  if (list.empty()) {
    AddRegDeleteItem(kHkcu, kAppPathsKey, L"");
    AddRegDeleteItem(kHkcu, kUninstallKey, L"");
    AddRegDeleteItem(kHkcr, kProtocolKey, L"");
  }
  return static_cast<unsigned>(list.size());
}

unsigned CSetupData::BuildWriteRegList() {
  std::vector<RegItem>& list = State().reg_write_list;
  if (list.empty()) {
    for (const RegWriteRow& row : kWriteRows)
      AddRegWriteItem(row.root_name, row.sub_key, row.data, row.value_name);
  }
  return static_cast<unsigned>(list.size());
}

bool CSetupData::GetRegDeleteItem(size_t index, RegItem* item) {
  return CopyRecord(State().reg_delete_list, index, item);
}

bool CSetupData::GetRegWriteItem(size_t index, RegItem* item) {
  return CopyRecord(State().reg_write_list, index, item);
}
