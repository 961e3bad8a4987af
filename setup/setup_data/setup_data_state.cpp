#include "setup_data_state.h"

#include "frame/command_line_settings.h"

namespace setup_data {

SetupDataState& State() {
  static SetupDataState state;
  return state;
}

bool AllUsersModeSet() { return AllUsersMode != 0; }

void ResetStateForTesting() {
  HMODULE advapi32 = State().advapi32;
  State() = SetupDataState();
  State().advapi32 = advapi32;
}

}  // namespace setup_data
