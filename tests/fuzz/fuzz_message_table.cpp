// Message tables in their stored form, as a program may load its own: any
// bytes load without reading past the table, and every message that loaded
// builds its text with hostile names and texts filled in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "framework/errors/error_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ErrorManager errors;
  errors.LoadMessages(std::span<const unsigned char>(data, size));
  if (!errors.ERRORS) std::abort();
  // The table's own bytes serve as the names put into the messages, so
  // placeholders inside values are exercised too.
  const std::string filler(reinterpret_cast<const char*>(data), size < 300 ? size : 300);
  errors.SetFileName(filler);
  errors.SetFieldName("%Field%File");
  errors.MESSAGETEXT = filler;
  for (std::size_t i = 0; i < errors.ERRORS->size(); ++i) {
    errors.FindMessage(errors.ERRORS->at(i).ID);
    if (errors.BuildMessageText().size() > ErrorManager::MessageTextCapacity) std::abort();
  }
  errors.FindMessage(0xFFFF);
  (void)errors.BuildMessageText();
  return 0;
}
