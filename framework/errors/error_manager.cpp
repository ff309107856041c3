#include "framework/errors/error_manager.h"

#include <algorithm>

#include "framework/errors/message_table.h"
#include "runtime/core/text.h"
#include "runtime/core/runtime_error.h"
#include "runtime/core/thread_number.h"
#include "runtime/ui/dialogs.h"

namespace {

// The runtime's code for "the file driver reported an error of its own".
constexpr std::int32_t DriverErrorCode = 90;

constexpr std::string_view FatalSuffix = "  Press OK to end this application";

std::string withoutTrailingSpaces(std::string_view text) {
  const auto last = text.find_last_not_of(' ');
  return std::string(last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1));
}

std::string cutToField(std::string text) {
  if (text.size() > ErrorManager::FieldCapacity) text.resize(ErrorManager::FieldCapacity);
  return text;
}

void cutToMessageSize(std::string& text) {
  if (text.size() > ErrorManager::MessageTextCapacity) text.resize(ErrorManager::MessageTextCapacity);
}

std::size_t findWithoutCase(std::string_view text, std::string_view word, std::size_t from) {
  if (word.empty() || from > text.size()) return std::string_view::npos;
  const auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), word.begin(),
                                 word.end(), [](char a, char b) { return rt::upperAscii(a) == rt::upperAscii(b); });
  return found == text.end() ? std::string_view::npos : static_cast<std::size_t>(found - text.begin());
}

}  // namespace

void ErrorManager::Initialise() {
  ERRORS = std::make_unique<MessageList>();
  LoadMessages(BuiltInMessageTable());
  PROCNAMES = std::make_unique<ProcedureNameList>();
}

void ErrorManager::Release() {
  ERRORS.reset();
  PROCNAMES.reset();
}

// The counts in a table are checked against its size: a table that claims
// more than it holds loads only its complete entries, never bytes past its end.
void ErrorManager::LoadMessages(std::span<const unsigned char> table) {
  if (!ERRORS) ERRORS = std::make_unique<MessageList>();
  if (table.size() < 2) return;
  const std::size_t number = table[0] | (std::size_t{table[1]} << 8);
  std::size_t at = 2;
  auto countedText = [&](std::string_view& text) {
    if (at >= table.size()) return false;
    const std::size_t length = table[at++];
    if (length > table.size() - at) return false;
    text = std::string_view(reinterpret_cast<const char*>(table.data() + at), length);
    at += length;
    return true;
  };
  for (std::size_t n = 0; n < number; ++n) {
    if (table.size() - at < 3) return;
    MessageEntry entry;
    entry.ID = static_cast<MessageId>(table[at] | (table[at + 1] << 8));
    entry.FATALITY = table[at + 2];
    at += 3;
    if (!countedText(entry.TITLE) || !countedText(entry.MESSAGE)) return;
    ERRORS->append(entry);
  }
}

ErrorLevel ErrorManager::HandleSilent() { return LevelSilent; }

ErrorLevel ErrorManager::HandleFatal() {
  const std::string text = BuildMessageText();
  std::string shown = text + std::string(FatalSuffix);
  cutToMessageSize(shown);
  const std::string title(current().TITLE);
  rt::message(shown, title, rt::IconInformation, rt::ButtonOk, rt::ButtonOk);
  // The halt's text goes to the error stream and its level is the exit
  // status, so a script or a log that started the program learns that it
  // failed and why, not only the title.
  rt::halt(FatalExitLevel, title + ": " + text);
  return LevelFatal;
}

void ErrorManager::HandleInform() {
  const std::string text = BuildMessageText();
  rt::message(text, current().TITLE, rt::IconInformation, rt::ButtonOk, rt::ButtonOk);
}

ErrorLevel ErrorManager::HandleOther() { return HandleInternal(); }

ErrorLevel ErrorManager::HandleInternal() { return HandleFatal(); }

ErrorLevel ErrorManager::HandleAsk() {
  const std::string text = BuildMessageText();
  const unsigned pressed =
      rt::message(text, current().TITLE, rt::IconWarning, rt::ButtonYes | rt::ButtonNo, rt::ButtonYes);
  return pressed == rt::ButtonYes ? LevelSilent : LevelCancel;
}

ErrorLevel ErrorManager::Raise(MessageId id) {
  FindMessage(id);
  switch (current().FATALITY) {
    case LevelSilent:
      return HandleSilent();
    case LevelAsk:
    case LevelCancel:
      return HandleAsk();
    case LevelInternal:
      return HandleInternal();
    case LevelFatal:
      return HandleFatal();
    case LevelInform:
      HandleInform();
      return LevelInform;
    default:
      return HandleOther();
  }
}

ErrorLevel ErrorManager::RaiseCurrent(MessageId id) {
  CaptureRuntimeError();
  return Raise(id);
}

ErrorLevel ErrorManager::RaiseWithText(MessageId id, std::string_view text) {
  MESSAGETEXT = cutToField(std::string(text));
  return RaiseCurrent(id);
}

unsigned ErrorManager::Prompt(MessageId id, unsigned buttons, unsigned defaultButton) {
  FindMessage(id);
  const std::string text = BuildMessageText();
  return rt::message(text, current().TITLE, rt::IconWarning, buttons, defaultButton);
}

void ErrorManager::CaptureRuntimeError() {
  SAVEERRORCODE = rt::errorCode();
  SAVEERROR = cutToField(withoutTrailingSpaces(rt::errorText()));
  SAVEFILEERRORCODE = cutToField(withoutTrailingSpaces(rt::fileErrorCode()));
  SAVEFILEERROR = cutToField(withoutTrailingSpaces(rt::fileErrorText()));
}

void ErrorManager::SetFileName(std::string_view name) { FILENAME = cutToField(withoutTrailingSpaces(name)); }

void ErrorManager::SetFieldName(std::string_view name) { FIELDNAME = cutToField(withoutTrailingSpaces(name)); }

// Leaving removes the thread's latest entry whatever its name: a procedure
// that entered with a blank name must not leave that entry behind to hide
// every later one of its thread.
void ErrorManager::SetProcedureName(std::string_view name, bool leaving) {
  if (!PROCNAMES) return;
  const int thread = rt::currentThreadNumber();
  if (leaving) {
    PROCNAMES->removeLatest(thread);
  } else {
    PROCNAMES->push(thread, withoutTrailingSpaces(name));
  }
}

std::string ErrorManager::CurrentProcedureName() const {
  if (!PROCNAMES) return {};
  const ProcedureNameEntry* entry = PROCNAMES->latest(rt::currentThreadNumber());
  return entry ? entry->NAME : std::string();
}

bool ErrorManager::FindMessage(MessageId id) { return ERRORS && ERRORS->find(id); }

const MessageEntry& ErrorManager::current() const {
  static const MessageEntry blank;
  return ERRORS ? ERRORS->current() : blank;
}

std::string ErrorManager::BuildMessageText() {
  std::string text(current().MESSAGE);
  cutToMessageSize(text);
  // Longer placeholders go before the shorter ones they begin with.
  ReplaceAll(text, "%ErrorCode", std::to_string(SAVEERRORCODE));
  // A driver that gave no code of its own leaves no empty "()" behind.
  ReplaceAll(text, "%ErrorText",
             SAVEERRORCODE == DriverErrorCode
                 ? SAVEFILEERROR + (SAVEFILEERRORCODE.empty() ? "" : " (" + SAVEFILEERRORCODE + ")")
                 : SAVEERROR + " (" + std::to_string(SAVEERRORCODE) + ")");
  ReplaceAll(text, "%Error", SAVEERROR);
  ReplaceAll(text, "%FileErrorCode", SAVEFILEERRORCODE);
  ReplaceAll(text, "%FileError", SAVEFILEERROR);
  ReplaceAll(text, "%File", FILENAME);
  ReplaceAll(text, "%Message", MESSAGETEXT);
  ReplaceAll(text, "%Field", FIELDNAME);
  ReplaceAll(text, "%Procedure", CurrentProcedureName());
  if (ERRORS && findWithoutCase(text, "%Previous", 0) != std::string_view::npos) {
    // Lets an overriding entry quote the text it overrides, as stored.
    const std::size_t position = ERRORS->currentPosition();
    const auto previous = ERRORS->findBefore(position, current().ID);
    ReplaceAll(text, "%Previous", previous ? ERRORS->at(*previous).MESSAGE : std::string_view{});
    ERRORS->setCurrent(position);
  }
  return text;
}

// The search goes on after each inserted value, so a value that contains its
// own placeholder (a file named "%File") is inserted once and not expanded
// again and again.
void ErrorManager::ReplaceAll(std::string& buffer, std::string_view placeholder, std::string_view value) {
  cutToMessageSize(buffer);
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = findWithoutCase(buffer, placeholder, from);
    if (at == std::string_view::npos) return;
    buffer.replace(at, placeholder.size(), value);
    cutToMessageSize(buffer);
    from = at + value.size();
  }
}
