#include <gtest/gtest.h>

#include "shell/encoding/data_url.hpp"
#include "shell/image/byte_buffers.hpp"

namespace {

TEST(DataUrlBytes, SpellsOutTheStandardForm) {
  const struct {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{}, "data:image/png;base64,"},
      {{0xFB}, "data:image/png;base64,+w=="},
      {{0xFB, 0xFF}, "data:image/png;base64,+/8="},
      {{'P', 'N', 'G'}, "data:image/png;base64,UE5H"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shell::make_data_url("image/png", c.bytes).text(), c.text);
  }
}

// A picture's memory is used again for the next one instead of being mapped afresh.
TEST(DataUrlBytes, ThePictureMemoryComesBackForTheNextPicture) {
  const std::size_t size = 3 << 20;
  // Empty the few kept ones other tests may have left (taken buffers are simply freed).
  (void)shell::take_byte_buffer(0);
  (void)shell::take_byte_buffer(0);
  std::vector<uint8_t> first = shell::take_byte_buffer(size);
  first[17] = 42;
  const uint8_t* memory = first.data();
  {
    shell::DataUrl url = shell::make_data_url("image/png", std::move(first));
    shell::DataUrl reader = url;  // a second reader holds it too
    ASSERT_EQ(url.bytes->data(), memory);
  }
  std::vector<uint8_t> next = shell::take_byte_buffer(size - 100);
  EXPECT_EQ(next.data(), memory);
  EXPECT_EQ(next.size(), size - 100);
  EXPECT_EQ(next[17], 0) << "a taken buffer starts zeroed";
  // Small buffers are not kept.
  shell::give_back_byte_buffer(std::vector<uint8_t>(1000));
  shell::give_back_byte_buffer(std::move(next));
  EXPECT_EQ(shell::take_byte_buffer(size).data(), memory);
}

}  // namespace
