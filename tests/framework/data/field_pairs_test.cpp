/*
 * Tests lists of paired field references. Plain pairs copy, clear and compare the left side
 * against the right, and values of different types are converted as they are copied. Buffered
 * pairs also keep one buffer per pair, into which either side can be saved and from which it can
 * be restored. Each test runs Init, AddPair, the operations, then Kill, which nulls the lists.
 */
#include "framework/data/field_pairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

// With no pairs there is nothing to differ, so every comparison holds.
TEST(FieldPairs, EmptyListsCompareEqual) {
  FieldPairs plain;
  plain.Init();
  EXPECT_TRUE(plain.Equal());
  BufferedPairs buffered;
  buffered.Init();
  EXPECT_TRUE(buffered.Equal());
  EXPECT_TRUE(buffered.EqualLeftBuffer());
  EXPECT_TRUE(buffered.EqualRightBuffer());
}

TEST(FieldPairs, CopiesClearsAndComparesAcrossTypes) {
  std::int32_t number = 42;
  char text[8];
  std::memset(text, ' ', sizeof text);
  FieldPairs pairs;
  pairs.Init();
  // A number on the left and an 8-character, space-filled text on the right.
  pairs.AddPair(rt::AnyRef(number), rt::AnyRef::text(text));

  EXPECT_FALSE(pairs.Equal());
  pairs.AssignLeftToRight();
  // The number is written as text, left-aligned and padded with spaces to the text's 8 characters.
  EXPECT_EQ(std::string(text, 8), "42      ");
  EXPECT_TRUE(pairs.Equal()) << "a number equals the text that spells it";

  // Clearing sets a number to 0 and fills a text with spaces.
  pairs.ClearLeft();
  EXPECT_EQ(number, 0);
  pairs.AssignRightToLeft();
  EXPECT_EQ(number, 42);
  pairs.ClearRight();
  EXPECT_EQ(std::string(text, 8), "        ");

  pairs.Kill();
  EXPECT_EQ(pairs.LIST, nullptr);
  pairs.Kill();  // a second Kill is harmless
}

TEST(BufferedPairs, AddPairMakesABlankBufferAndLeavesTheVariable) {
  char right[3] = {'a', 'b', 'c'};
  char left[3] = {'x', 'y', 'z'};
  BufferedPairs pairs;
  pairs.Init();
  pairs.AddPair(rt::AnyRef::text(left), rt::AnyRef::text(right));

  EXPECT_EQ(std::string(right, 3), "abc");
  // REALLIST holds the buffered pairs; its front is the only pair added.
  const BufferedPair& entry = pairs.REALLIST->front();
  EXPECT_EQ(entry.BUFFER.type(), rt::FieldType::String);
  // The buffer takes the right side's type and size, here a 3-character string, and starts blank,
  // so it differs from "abc".
  EXPECT_EQ(entry.BUFFER.size(), 3u);
  EXPECT_FALSE(pairs.EqualRightBuffer());

  pairs.AssignRightToBuffer();
  EXPECT_TRUE(pairs.EqualRightBuffer());
  EXPECT_FALSE(pairs.EqualLeftBuffer());

  std::memcpy(right, "new", 3);
  EXPECT_FALSE(pairs.EqualRightBuffer());
  pairs.AssignBufferToRight();
  EXPECT_EQ(std::string(right, 3), "abc") << "the remembered value comes back";

  // Left to buffer, then buffer to right, copies the left value across through the buffer.
  pairs.AssignLeftToBuffer();
  pairs.AssignBufferToRight();
  EXPECT_EQ(std::string(right, 3), "xyz");
  EXPECT_EQ(pairs.LIST->size(), 1u) << "the inherited list sees the same pair";
  EXPECT_TRUE(pairs.Equal());

  pairs.Kill();
  EXPECT_EQ(pairs.LIST, nullptr);
  EXPECT_EQ(pairs.REALLIST, nullptr);
}

}  // namespace
