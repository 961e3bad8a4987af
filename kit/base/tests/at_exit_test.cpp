// Exit callbacks run once, last registered first, when their manager goes; without a
// manager nothing is registered.
#include <gtest/gtest.h>

#include <vector>

#include "base/at_exit.h"

namespace {

// Fault: callbacks run in registration order, twice, or not at all; or registration
// without a manager pretends to succeed.
TEST(AtExitManager, RunsCallbacksLastFirstWhenDestroyed) {
  std::vector<int> order;
  EXPECT_FALSE(nbase::AtExitManager::RegisterCallback([&] { order.push_back(-1); }));
  {
    nbase::AtExitManager manager;
    EXPECT_TRUE(nbase::AtExitManager::RegisterCallback([&] { order.push_back(1); }));
    EXPECT_TRUE(nbase::AtExitManager::RegisterCallback([&] {
      order.push_back(2);
      nbase::AtExitManager::RegisterCallback([&] { order.push_back(3); });
    }));
    EXPECT_TRUE(order.empty());
  }
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));
  EXPECT_FALSE(nbase::AtExitManager::RegisterCallback([] {}));
}

// Fault: a nested manager runs or steals the outer manager's callbacks.
TEST(AtExitManager, NestedManagerShadowsTheOuterOne) {
  std::vector<int> order;
  {
    nbase::AtExitManager outer;
    nbase::AtExitManager::RegisterCallback([&] { order.push_back(1); });
    {
      nbase::AtExitManager inner;
      nbase::AtExitManager::RegisterCallback([&] { order.push_back(2); });
    }
    EXPECT_EQ(order, (std::vector<int>{2}));
  }
  EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

}  // namespace
