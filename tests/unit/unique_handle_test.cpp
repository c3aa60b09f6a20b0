/*
 * Checks UniqueHandle with a recording release function, so each released value is seen in order,
 * and UniqueFd with a real descriptor. -1 is the empty value, and default construction holds it.
 * Destruction, move assignment and reset must each release a held value once and never release the
 * empty one; release hands the value back unreleased.
 */
#include "shell/unique_handle.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

namespace {

// The release function is a plain function given as a template argument, so the record lives in
// this global, which SetUp clears before each test.
std::vector<int> released;
void record_release(int value) {
  released.push_back(value);
}
using Counted = shell::UniqueHandle<int, record_release, -1>;

class UniqueHandleTest : public ::testing::Test {
 protected:
  void SetUp() override { released.clear(); }
};

TEST_F(UniqueHandleTest, ReleasesOnceWhateverPathTheHandleTakes) {
  {
    Counted none;
    EXPECT_FALSE(none);
    Counted zero(0);  // 0 is a handle here, not "none".
    EXPECT_TRUE(zero);
  }
  EXPECT_EQ(released, std::vector<int>{0});

  released.clear();
  {
    Counted first(1);
    Counted moved(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(moved.get(), 1);
    Counted target(2);
    target = std::move(moved);  // 2 goes now, 1 at the end of the scope.
    EXPECT_EQ(released, std::vector<int>{2});
    // Self-move assignment must keep the handle and release nothing.
    target = std::move(target);
    EXPECT_EQ(target.get(), 1);
  }
  EXPECT_EQ(released, (std::vector<int>{2, 1}));

  released.clear();
  {
    Counted kept(3);
    // release returns 3 without calling the release function, so 3 never appears in the record.
    EXPECT_EQ(kept.release(), 3);
    Counted replaced(4);
    // reset(5) releases 4, the first reset() releases 5, and the second finds the handle empty,
    // giving {4, 5}.
    replaced.reset(5);
    replaced.reset();
    replaced.reset();
  }
  EXPECT_EQ(released, (std::vector<int>{4, 5}));
}

TEST(UniqueFdTest, ClosesTheDescriptorWhenItEnds) {
  int raw = -1;
  {
    shell::UniqueFd fd(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd);
    raw = fd.get();
    EXPECT_NE(::fcntl(raw, F_GETFD), -1);
  }
  // F_GETFD failing on the same number shows the destructor closed the descriptor.
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
}

}  // namespace
