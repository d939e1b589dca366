// The table of the program's messages and the refusal.
#include "shell/messages.h"

#include <string>

#include "platform/speaker.h"
#include "shell/prompt.h"

namespace {

// Each message is looked up by its enum value and put on the prompt line, with the error tone
// first when it is a refusal. The entries must keep the order of Message, because the value is the
// index.
const char* const MessageTexts[MESSAGE_COUNT] = {
  "Nu se poate realiza",
  "Fisierul nu se poate deschide",
  "Definiti mai intai o retea !!",
  "Memorie insuficienta !!",
  "Numarul de intrari nu este putere a lui 2 !!",
  "Corect ? (d/n)",
  "Convertorul nu raspunde",
  "Nu exista semnal in memorie",
};

}  // namespace

const char* message_text(Message message) { return MessageTexts[message]; }

void say(Message message) { show_message(message_text(message)); }

void refuse(Message message) {
  error_beep();
  say(message);
}

void refuse_because(Message message, const char* reason) {
  error_beep();
  // The reason must not be null, since it is appended to a std::string.
  std::string text = std::string(message_text(message)) + ": " + reason;
  show_message(text.c_str());
}
