#pragma once
// The framework's one place where a numbered condition becomes a message to
// the user and a level for the caller to branch on. Callers name a message,
// set the file, field or free text it mentions, and raise it; the level of
// the message decides whether it is silent, informs, asks, or ends the program.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "framework/errors/error_constants.h"
#include "framework/errors/message_list.h"
#include "framework/errors/procedure_names.h"

class ErrorManager {
 public:
  // Longest stored name, text or captured error; the fields are 255-byte C strings.
  static constexpr std::size_t FieldCapacity = 254;
  // Longest finished message text.
  static constexpr std::size_t MessageTextCapacity = 1999;
  // The exit status of a program ended by a fatal message (a normal end is 0).
  static constexpr int FatalExitLevel = 1;

  ErrorManager() = default;
  ErrorManager(const ErrorManager&) = delete;
  ErrorManager& operator=(const ErrorManager&) = delete;

  // Override points, in slot order. Raise always dispatches through them.
  virtual void LoadMessages(std::span<const unsigned char> table);
  virtual ErrorLevel HandleSilent();
  virtual ErrorLevel HandleFatal();
  virtual void HandleInform();
  virtual ErrorLevel HandleOther();
  virtual ErrorLevel HandleInternal();
  virtual ErrorLevel HandleAsk();

  virtual ~ErrorManager() = default;

  void Initialise();
  void Release();

  // Shows message `id` as its level demands and returns that level's result:
  // 0 go ahead, 4 declined, 5 informed, 3 (only if the program was not ended).
  ErrorLevel Raise(MessageId id);
  ErrorLevel RaiseCurrent(MessageId id);
  ErrorLevel RaiseWithText(MessageId id, std::string_view text);
  // Asks message `id` with the caller's buttons, whatever its level; returns
  // the button pressed.
  unsigned Prompt(MessageId id, unsigned buttons, unsigned defaultButton);

  void CaptureRuntimeError();
  void SetFileName(std::string_view name);
  void SetFieldName(std::string_view name);
  void SetProcedureName(std::string_view name, bool leaving);
  std::string CurrentProcedureName() const;

  // Makes the entry current; false when no loaded table holds the identifier
  // (the first loaded entry is then current and is what gets shown).
  bool FindMessage(MessageId id);
  std::string BuildMessageText();
  static void ReplaceAll(std::string& buffer, std::string_view placeholder, std::string_view value);

  std::unique_ptr<MessageList> ERRORS;
  std::string FIELDNAME;
  std::string FILENAME;
  std::string MESSAGETEXT;
  std::unique_ptr<ProcedureNameList> PROCNAMES;
  std::string SAVEERROR;
  std::int32_t SAVEERRORCODE = 0;
  std::string SAVEFILEERROR;
  std::string SAVEFILEERRORCODE;

 private:
  const MessageEntry& current() const;
};
