/*
 * Pins the built-in message table three ways: its first bytes must follow the layout packMessages
 * writes, a two-byte count and then, for each entry, an identifier, a level, and a title and a
 * text each led by its length; its size and an FNV-1a hash over every byte must match the stored
 * values; and loading it through ErrorManager must give 41 entries, in order, whose title and text
 * views point into the table's own bytes.
 */
#include "framework/errors/message_table.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/errors/error_manager.h"
#include "tests/framework/errors/packed_table.h"

namespace {

TEST(BuiltInMessageTable, StartsWithCountAndFirstEntryAsStored) {
  const auto table = BuiltInMessageTable();
  const std::string text = "%File key file is invalid. Key must be rebuilt.";
  std::vector<unsigned char> expected = {0x29, 0x00, 0x1B, 0x00, 0x05, 0x0B};
  for (char c : std::string("Invalid Key")) expected.push_back(static_cast<unsigned char>(c));
  expected.push_back(0x2F);
  for (char c : text) expected.push_back(static_cast<unsigned char>(c));

  ASSERT_GE(table.size(), expected.size());
  EXPECT_EQ(std::vector<unsigned char>(table.begin(), table.begin() + expected.size()), expected);
}

TEST(BuiltInMessageTable, HasTheStoredSizeAndBytes) {
  const auto table = BuiltInMessageTable();
  EXPECT_EQ(table.size(), 3613u);
  // FNV-1a of the whole block: any changed title, text, level or order shows.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  // Each byte is folded in by xor and then multiply, so two swapped bytes change the result just
  // as one changed byte does.
  for (unsigned char byte : table) hash = (hash ^ byte) * 0x100000001b3ull;
  EXPECT_EQ(hash, 0xfb66328822b6c194ull);
}

TEST(BuiltInMessageTable, LoadsEveryEntryInOrderPointingIntoTheTable) {
  ErrorManager errors;
  errors.Initialise();
  const auto table = BuiltInMessageTable();
  const auto* begin = reinterpret_cast<const char*>(table.data());

  ASSERT_EQ(errors.ERRORS->size(), 41u);
  const MessageEntry& first = errors.ERRORS->at(0);
  EXPECT_EQ(first.ID, ErrKeyInvalid);
  EXPECT_EQ(first.FATALITY, LevelInform);
  EXPECT_EQ(first.TITLE, "Invalid Key");
  // Offset 6 skips the two count bytes, the two identifier bytes, the level byte and the title
  // length byte, so the title is read in place.
  EXPECT_EQ(first.TITLE.data(), begin + 6);
  EXPECT_EQ(errors.ERRORS->at(39).ID, ErrQbeColumnUnsupported);
  const MessageEntry& last = errors.ERRORS->at(40);
  EXPECT_EQ(last.ID, ErrQbeTooLong);
  // The last text ends exactly at the table's end, so no bytes follow the final entry.
  EXPECT_EQ(last.MESSAGE.data() + last.MESSAGE.size(), begin + table.size());
  errors.Release();
}

}  // namespace
