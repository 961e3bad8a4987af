// Invariant: undo moves the last unit to the undone ones and redo brings back the last undone
// one; committing a new unit drops every undone one; on empty lists both change nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "draw_units/draw_unit_shapes.h"
#include "draw_units/unit_history.h"

namespace {

// A unit named by a letter (kept as its start x).
std::unique_ptr<DrawUnit> Unit(char name) { return std::make_unique<DrawUnitLine>(name, 0, RECT{0, 0, 255, 9}); }

std::string Names(const UnitHistory::Units& units) {
  std::string names;
  for (const auto& unit : units) names += static_cast<char>(unit->start_point().x);
  return names;
}

struct Case {
  const char* steps;   // a letter commits that unit, 'u' undoes, 'r' redoes
  const char* units;   // the committed units afterwards, in drawing order
  const char* undone;  // the undone ones, the next to come back last
};

TEST(UnitHistoryTest, UndoAndRedo) {
  // Faults: undo or redo on an empty list changing something, redo bringing back the first
  // undone unit instead of the last, a new unit keeping the undone ones (redo would then put
  // an undone unit after a newer one), undo taking the first unit.
  const Case cases[] = {
      {"u", "", ""},
      {"r", "", ""},
      {"Au", "", "A"},
      {"ABu", "A", "B"},
      {"ABuC", "AC", ""},
      {"ABuCr", "AC", ""},
      {"ABuur", "A", "B"},
      {"ABuurr", "AB", ""},
      {"ABuurrr", "AB", ""},
      {"ABCuuur", "A", "CB"},
      {"ABCuuuuu", "", "CBA"},
  };
  for (const Case& c : cases) {
    UnitHistory history;
    for (const char* step = c.steps; *step; ++step) {
      if (*step == 'u') history.Undo();
      else if (*step == 'r') history.Redo();
      else history.Commit(Unit(*step));
    }
    EXPECT_EQ(Names(history.units()), c.units) << c.steps;
    EXPECT_EQ(Names(history.undone()), c.undone) << c.steps;
  }
}

TEST(UnitHistoryTest, ReportsWhetherAnythingMoved) {
  UnitHistory history;
  EXPECT_FALSE(history.Undo());
  EXPECT_FALSE(history.Redo());
  history.Commit(Unit('A'));
  EXPECT_TRUE(history.Undo());
  EXPECT_FALSE(history.Undo());
  EXPECT_TRUE(history.Redo());
  EXPECT_FALSE(history.Redo());
  history.Clear();
  EXPECT_TRUE(history.units().empty());
  EXPECT_TRUE(history.undone().empty());
}

}  // namespace
