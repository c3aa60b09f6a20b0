/*
 * Tests the minimal perfect hash behind asset lookup by path. build_table either refuses a key set
 * or records, for each key, a slot that is distinct from every other key's and lies in [0, n).
 * candidate_slot then recomputes that slot from the key, the table's seed and displacements, and
 * n. The last test checks that the asset set's find answers only exact members.
 */
#include "shell/pages/perfect_hash.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/pages/perfect_hash_builder.hpp"
#include "support/page_assets_fixture.hpp"

namespace {

namespace ph = shell::perfect_hash;

// Starts from realistic names plus the empty string, so an empty key is hashed too, and pads with
// distinct chunk names up to count.
std::vector<std::string> generated_keys(std::size_t count) {
  std::vector<std::string> keys = {"index.html", "capture/index.html", "404.html", ""};
  for (std::size_t i = 0; keys.size() < count; ++i) {
    keys.push_back("assets/chunk-" + std::to_string(i) + ".js");
  }
  return keys;
}

// Both halves are checked: the build's slots are all distinct and all below n, and candidate_slot
// reproduces each key's recorded slot. candidate_slot returns an optional, compared here against a
// plain slot.
TEST(PerfectHash, EveryKeyGetsItsOwnSlotAndLookupFindsIt) {
  for (std::size_t count : {1u, 2u, 7u, 76u, 1000u}) {
    const auto keys = generated_keys(count);
    const auto table = ph::build_table(keys);
    ASSERT_TRUE(table.has_value()) << count;
    ASSERT_EQ(table->slots.size(), keys.size());
    std::set<std::size_t> distinct(table->slots.begin(), table->slots.end());
    EXPECT_EQ(distinct.size(), keys.size()) << "slots collide for " << count << " keys";
    EXPECT_LT(*distinct.rbegin(), keys.size()) << "the table is minimal";
    for (std::size_t i = 0; i < keys.size(); ++i) {
      EXPECT_EQ(ph::candidate_slot(keys[i], table->seed, table->displacements, keys.size()),
                table->slots[i])
          << keys[i];
    }
  }
}

// Equal keys can never get distinct slots, so a duplicate makes the build fail. An empty set
// builds, and looking up with n equal to zero gives no slot.
TEST(PerfectHash, RefusesDuplicatesAndHandlesAnEmptySet) {
  const std::vector<std::string> duplicates = {"a", "b", "a"};
  EXPECT_FALSE(ph::build_table(duplicates).has_value());

  const auto empty = ph::build_table(std::vector<std::string>{});
  ASSERT_TRUE(empty.has_value());
  EXPECT_FALSE(ph::candidate_slot("index.html", empty->seed, empty->displacements, 0).has_value());
}

// A non-member still hashes to some slot, so find has to reject it there. Near misses by prefix,
// suffix, case, a leading slash or a trailing space must all return null.
TEST(PerfectHash, AssetTableAnswersMembersOnly) {
  fixture::PageAssetsFixture pages(std::vector<fixture::File>{{"index.html", "main"},
                                                              {"capture/index.html", "capture"},
                                                              {"assets/app.js", "js"},
                                                              {"404.html", "nf"}});
  for (std::string_view path : {"index.html", "capture/index.html", "assets/app.js", "404.html"}) {
    const shell::Asset* asset = pages.assets().find(path);
    ASSERT_NE(asset, nullptr) << path;
    EXPECT_EQ(asset->path, path);
  }
  for (std::string_view path : {"", "/index.html", "index.htm", "index.html ", "INDEX.HTML",
                                "capture", "assets/app.j", "assets/app.jsx", "404"}) {
    EXPECT_EQ(pages.assets().find(path), nullptr) << path;
  }
  fixture::PageAssetsFixture none(std::vector<fixture::File>{});
  EXPECT_EQ(none.assets().find("index.html"), nullptr);
}

}  // namespace
