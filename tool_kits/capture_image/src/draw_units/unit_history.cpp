#include "draw_units/unit_history.h"

#include <utility>

namespace {

// Moves the last unit of `from` to the end of `to`; false when `from` is empty.
bool MoveLast(UnitHistory::Units& from, UnitHistory::Units& to) {
  if (from.empty()) return false;
  to.push_back(std::move(from.back()));
  from.pop_back();
  return true;
}

}  // namespace

void UnitHistory::Commit(std::unique_ptr<DrawUnit> unit) {
  if (!unit) return;
  units_.push_back(std::move(unit));
  undone_.clear();
}

bool UnitHistory::Undo() { return MoveLast(units_, undone_); }

bool UnitHistory::Redo() { return MoveLast(undone_, units_); }

void UnitHistory::Clear() {
  units_.clear();
  undone_.clear();
}
