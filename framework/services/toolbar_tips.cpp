/*
 * Builds three tool-tip tables once each, on first call, as packed byte strings, and applies a
 * chosen table by reading it back entry by entry and setting each named control's ToolTip on the
 * calling thread's top window. The layout written by pack and the items ApplyTips gives the reader
 * must match: a count byte, then per entry an unsigned 16-bit control and length-prefixed text.
 */
#include "framework/services/toolbar_tips.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "framework/data/packed_record_reader.h"
#include "runtime/core/any_ref.h"
#include "runtime/ui/window.h"

namespace {

// Packs the entries once, in the layout the reader expects.
std::string pack(const std::vector<std::pair<std::uint16_t, std::string_view>>& entries) {
  // The count and each text length take one byte each, so a table must hold fewer than 256 entries
  // and each text fewer than 256 characters.
  std::string out(1, static_cast<char>(entries.size()));
  for (const auto& [control, text] : entries) {
    // Low byte first: control 2000 (0x07D0) is written as 0xD0 then 0x07, then the length 19 and
    // the 19 characters of "Insert a new Record".
    out += static_cast<char>(control & 0xFF);
    out += static_cast<char>(control >> 8);
    out += static_cast<char>(text.size());
    out += text;
  }
  return out;
}

}  // namespace

std::string_view FormInsertTips() {
  // The static string is built on the first call, and the returned view stays valid for the rest
  // of the program.
  static const std::string table = pack({{2000, "Save record and add another"}, {2008, "Save record and add another"}});
  return table;
}

std::string_view FormChangeTips() {
  static const std::string table = pack({{2004, "Save changes and go to last record"},
                                         {2005, "Save changes and go to first record"},
                                         {2006, "Save changes and page down to record"},
                                         {2007, "Save changes and page up to record"},
                                         {2008, "Save changes and go to next record"},
                                         {2009, "Save changes and go to previous record"},
                                         {2000, "Save this record and add a new one"}});
  return table;
}

std::string_view BrowseTips() {
  static const std::string table = pack({{2004, "Go to the Last Page"},
                                         {2005, "Go to the First Page"},
                                         {2006, "Go to the Next Page"},
                                         {2007, "Go to the Prior Page"},
                                         {2008, "Go to the Next Record"},
                                         {2009, "Go to the Prior Record"},
                                         {2000, "Insert a new Record"}});
  return table;
}

void ApplyTips(std::string_view table) {
  rt::Window* window = rt::topWindow();
  // Without a top window the table is not read at all.
  if (!window) return;
  std::uint16_t control = 0;
  // 256 bytes leave room for the longest text a length byte can announce.
  char text[256] = {};
  PackedRecordReader reader;
  reader.Init(PackedRecordReader::ByCount8);
  reader.AddItem(PackedRecordReader::UShort, rt::AnyRef(control));
  reader.AddItem(PackedRecordReader::LengthPrefixed, rt::AnyRef::cstring(text));
  // The loop runs while Next reports 0, each pass filling control and text from one entry. Each
  // text is copied into a new string before the next entry overwrites the buffer.
  reader.SetSource(table);
  while (reader.Next() == 0) window->set(control, rt::prop::ToolTip, rt::Value(std::string(text)));
  reader.Kill();
}
