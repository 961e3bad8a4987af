// Records of the registry lists that the installer writes and the installer and the
// uninstaller delete (see CSetupData's registry operations).
//
// Plain data, copied whole when a record is applied; no thread affinity.
#pragma once

#include <string>
#include <vector>

// One value of a registry record.
struct RegValue {
  // Write record: the text stored as the value's data (REG_SZ).
  // Delete record: the name of the value to delete.
  std::wstring data;
  // Write record: the value's name, empty for the key's default value. Empty in a delete record.
  std::wstring value_name;
};

// One key with the values to write or delete below it.
struct RegItem {
  std::wstring root_name;  // "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE" or "HKEY_CLASSES_ROOT"
  std::wstring sub_key;    // path below the root, taken as it stands
  std::vector<RegValue> values;
  // 1: delete the values (or, without values, the whole key with its sub-keys); 0: write them.
  int delete_flag = 0;
};
