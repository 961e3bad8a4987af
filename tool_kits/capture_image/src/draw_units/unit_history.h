// The drawing surface's annotations with undo and redo: the committed units in drawing order
// and the undone ones, the last undone first to come back. Committing a new unit drops every
// undone one; Clear drops both lists. The history owns its units. UI thread only.
#pragma once

#include <memory>
#include <vector>

#include "draw_units/draw_unit.h"

class UnitHistory {
 public:
  using Units = std::vector<std::unique_ptr<DrawUnit>>;

  // Appends `unit` to the committed units and destroys the undone ones.
  void Commit(std::unique_ptr<DrawUnit> unit);
  // Moves the last committed unit to the undone ones; false (nothing changes) when there is
  // none.
  bool Undo();
  // Moves the last undone unit back to the end of the committed ones; false when there is
  // none.
  bool Redo();
  // Destroys every committed and undone unit.
  void Clear();

  const Units& units() const { return units_; }
  const Units& undone() const { return undone_; }

 private:
  Units units_;
  Units undone_;
};
