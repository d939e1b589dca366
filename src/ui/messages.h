// SPDX-License-Identifier: GPL-3.0-or-later
// The program's messages on the prompt line, each written once, and the
// refusal: the error tone with its message.
#pragma once
#include <string>

enum Message {
  MSG_CANNOT_DO,              // "Nu se poate realiza"
  MSG_CANNOT_OPEN,            // "Fisierul nu se poate deschide"
  MSG_NO_NETWORK,             // "Definiti mai intai o retea !!"
  MSG_NO_MEMORY,              // "Memorie insuficienta !!"
  MSG_INPUTS_NOT_POWER_OF_2,  // "Numarul de intrari nu este putere a lui 2 !!"
  MSG_CONFIRM,                // "Corect ? (d/n)"
  MSG_NO_CONVERTER,           // "Convertorul nu raspunde"
  MSG_NO_SIGNAL,              // "Nu exista semnal in memorie"
  MSG_CLOSE_PENDING,          // "Inchidere ceruta: la revenirea in meniu"
  MSG_NO_DISPLAY,             // no display to show the screen on, and how to get one
  MSG_LESSON_WRONG,           // "Lectie gresita"
  MSG_SIGNAL_INVERTED,        // "Semnal inversat"
  MSG_CALIBRATION_REFUSED,    // "Calibrare refuzata"
  MSG_ARCHIVER_WORKING,       // "Arhivatorul lucreaza... (Esc opreste)"
  MSG_SHARED_ARCHIVE,         // "arhiva folosita de mai multi pacienti"
  MSG_SAVED_NOT_PRINTED,      // "Salvat, netiparit"
  MSG_REPORT_NOT_WRITTEN,     // "Tiparit, raportul PDF nu se scrie"
  MESSAGE_COUNT
};

// The text of a message.
const char* message_text(Message message);
// Clears the prompt line and shows the message at the message position;
// with a reason (short Romanian words) the line reads "message: reason".
void say(Message message, const char* reason = nullptr);
// Refuses what was asked: the error tone, then the message (and its reason)
// on the cleared prompt line.
void refuse(Message message, const char* reason = nullptr);
// Refuses with a line of its own words: the error tone, then the text on the
// cleared prompt line.
void refuse_text(const char* text);
// Says on the cleared prompt line what was done and where, "Salvat in
// /home/lab/data/retea.ret" (a path too long for the line loses its start).
void say_done(const char* what, const std::string& where);
// The short words for why the system refused (a system error number).
const char* error_reason(int error);
// Keeps the long reason of a refusal in the event log: "refused WHAT: WHY".
void log_refusal(const char* what, const char* why);
