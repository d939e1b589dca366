// The program's messages on the prompt line, each written once, and the
// refusal: the error tone with its message.
#pragma once

enum Message {
  MSG_CANNOT_DO,             // "Nu se poate realiza"
  MSG_CANNOT_OPEN,           // "Fisierul nu se poate deschide"
  MSG_NO_NETWORK,            // "Definiti mai intai o retea !!"
  MSG_NO_MEMORY,             // "Memorie insuficienta !!"
  MSG_INPUTS_NOT_POWER_OF_2, // "Numarul de intrari nu este putere a lui 2 !!"
  MSG_CONFIRM,               // "Corect ? (d/n)"
  MSG_NO_CONVERTER,          // "Convertorul nu raspunde"
  MSG_NO_SIGNAL,             // "Nu exista semnal in memorie"
  MESSAGE_COUNT
};

// The text of a message.
const char* message_text(Message message);
// Clears the prompt line and shows the message at the message position.
void say(Message message);
// Refuses what was asked: the error tone, then the message on the cleared prompt line.
void refuse(Message message);
// Refuses with the reason: the error tone, then "message: reason".
void refuse_because(Message message, const char* reason);
