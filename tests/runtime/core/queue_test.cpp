#include "runtime/core/queue.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runtime/core/runtime_error.h"

namespace {
using rt::FieldType;
using rt::Queue;
using rt::QueueKey;

// Laid out like a browse row: a zero-terminated name and a 32-bit number.
rt::RecordDescription rowLayout() {
  return {"Rows", 15,
          {{"ROW:NAME", "", FieldType::CString, 0, 11, "@s10"}, {"ROW:ID", "", FieldType::Long, 11, 4, "@n-14"}}};
}

const QueueKey kById{{1, true}};
const QueueKey kByIdDescending{{1, false}};
const QueueKey kByNameThenIdDescending{{0, true}, {1, false}};

class QueueTest : public ::testing::Test {
 protected:
  void fill(const std::string& name, int id) {
    queue.field("ROW:NAME").set(name);
    queue.field("ROW:ID").set(id);
  }
  void addAtEnd(const std::string& name, int id) {
    fill(name, id);
    queue.add();
  }
  // The entries as "name:id", read without touching the buffer.
  std::vector<std::string> contents() const {
    std::vector<std::string> out;
    const auto& fields = queue.description().fields;
    for (std::size_t i = 1; i <= queue.count(); ++i)
      out.push_back(rt::readField(queue.entry(i), fields[0]).text() + ":" +
                    rt::readField(queue.entry(i), fields[1]).toText());
    return out;
  }
  std::string bufferRow() {
    return queue.field("ROW:NAME").get().text() + ":" + queue.field("ROW:ID").get().toText();
  }

  Queue queue{rowLayout()};
};

using Rows = std::vector<std::string>;

TEST_F(QueueTest, AddsAtTheEndAtAPositionAndReadsByPosition) {
  addAtEnd("b", 2);
  EXPECT_EQ(queue.pointer(), 1u);
  addAtEnd("d", 4);
  fill("a", 1);
  queue.add(1);
  EXPECT_EQ(queue.pointer(), 1u);
  fill("c", 3);
  queue.add(3);
  EXPECT_EQ(queue.pointer(), 3u);
  fill("z", 0);
  queue.add(0);  // below 1 counts as 1
  fill("e", 5);
  queue.add(99);  // beyond the end appends
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(queue.pointer(), 6u);
  EXPECT_EQ(contents(), (Rows{"z:0", "a:1", "b:2", "c:3", "d:4", "e:5"}));

  queue.get(4);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(bufferRow(), "c:3");
  EXPECT_EQ(queue.pointer(), 4u);
}

TEST_F(QueueTest, MissingPositionsAndKeysLeaveEntryNotFoundAndTheBufferAlone) {
  addAtEnd("a", 1);
  addAtEnd("b", 2);
  queue.get(2);
  for (std::size_t position : {std::size_t{0}, std::size_t{3}}) {
    fill("x", 9);
    queue.get(position);
    EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
    EXPECT_EQ(rt::errorText(), "Entry Not Found");
    EXPECT_EQ(bufferRow(), "x:9");
    EXPECT_EQ(queue.pointer(), 2u);
  }
  fill("x", 9);
  queue.get(kById);
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
  EXPECT_EQ(bufferRow(), "x:9");

  queue.get(QueueKey{{7, true}});  // no such field: the caller's mistake
  EXPECT_EQ(rt::errorCode(), rt::NotSupported);
  queue.get(1);
  EXPECT_EQ(rt::errorCode(), 0);  // success clears the error
}

TEST_F(QueueTest, GetsTheFirstEntryWithTheKeyValuesOfTheBuffer) {
  addAtEnd("a", 1);
  addAtEnd("b", 2);
  addAtEnd("c", 2);
  fill("", 2);
  queue.get(kById);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(bufferRow(), "b:2");
  EXPECT_EQ(queue.pointer(), 2u);

  fill("c   ", 0);  // trailing blanks do not count in the key
  queue.get(QueueKey{{0, true}});
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(queue.pointer(), 3u);
}

TEST_F(QueueTest, AddsInKeyOrderAfterEqualKeys) {
  const std::pair<QueueKey, Rows> cases[] = {
      {kById, Rows{"a:1", "first 2:2", "second 2:2", "c:3"}},
      {kByIdDescending, Rows{"c:3", "first 2:2", "second 2:2", "a:1"}},
  };
  for (const auto& [key, expected] : cases) {
    queue.free();
    for (auto [name, id] : {std::pair{"c", 3}, {"first 2", 2}, {"a", 1}, {"second 2", 2}}) {
      fill(name, id);
      queue.add(key);
      EXPECT_EQ(bufferRow(), rt::readField(queue.entry(queue.pointer()), queue.description().fields[0]).text() +
                                 ":" + std::to_string(id));
    }
    EXPECT_EQ(contents(), expected);
  }
}

TEST_F(QueueTest, PutReplacesAndRemoveDeletesTheEntryLastRead) {
  queue.put();
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);  // nothing read yet
  addAtEnd("a", 1);
  addAtEnd("b", 2);
  addAtEnd("c", 3);

  queue.get(2);
  queue.field("ROW:NAME").set("B");
  queue.put();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(contents(), (Rows{"a:1", "B:2", "c:3"}));

  queue.get(1);
  queue.remove();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(contents(), (Rows{"B:2", "c:3"}));
  EXPECT_EQ(queue.pointer(), 0u);
  queue.remove();  // no entry counts as read: nothing else goes
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
  queue.put();
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
  EXPECT_EQ(contents(), (Rows{"B:2", "c:3"}));
}

TEST_F(QueueTest, SortsStablyByAKeyOfSeveralFields) {
  for (auto [name, id] : {std::pair{"b", 1}, {"a", 1}, {"b", 2}, {"a", 3}, {"10", 0}, {"9", 0}})
    addAtEnd(name, id);
  queue.sort(kByNameThenIdDescending);
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(queue.pointer(), 0u);
  // Texts sort as texts even when they spell numbers.
  EXPECT_EQ(contents(), (Rows{"10:0", "9:0", "a:3", "a:1", "b:2", "b:1"}));

  for (auto [name, id] : {std::pair{"x", 5}, {"y", 5}}) addAtEnd(name, id);
  queue.sort(kById);
  EXPECT_EQ(contents(), (Rows{"10:0", "9:0", "a:1", "b:1", "b:2", "a:3", "x:5", "y:5"}));
}

TEST_F(QueueTest, FreeEmptiesAndEntryReadsWithoutTheBuffer) {
  addAtEnd("a", 1);
  addAtEnd("b", 2);
  fill("kept", 7);
  EXPECT_EQ(queue.entry(2).size(), queue.recordSize());
  EXPECT_TRUE(queue.entry(0).empty());
  EXPECT_TRUE(queue.entry(3).empty());
  EXPECT_EQ(bufferRow(), "kept:7");

  queue.free();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(queue.count(), 0u);
  EXPECT_EQ(queue.pointer(), 0u);
  EXPECT_EQ(bufferRow(), "kept:7");
  queue.get(1);
  EXPECT_EQ(rt::errorCode(), rt::EntryNotFound);
}

TEST_F(QueueTest, ReferencesIntoTheBufferStayValid) {
  const rt::AnyRef id = queue.field("row:id");
  const rt::AnyRef name = rt::AnyRef::at(queue.buffer(), queue.description().fields[0]);
  for (int i = 1; i <= 100; ++i) {  // many adds: the buffer must not move
    id.set(i);
    name.set("n" + std::to_string(i));
    queue.add();
  }
  queue.get(42);
  EXPECT_EQ(id.get().toInteger(), 42);
  EXPECT_EQ(name.get().text(), "n42");
  EXPECT_FALSE(queue.field("ROW:NONE").bound());
  queue.clearBuffer();
  EXPECT_TRUE(id.isBlank());
  EXPECT_TRUE(name.isBlank());
}

}  // namespace
