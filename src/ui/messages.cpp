// SPDX-License-Identifier: GPL-3.0-or-later
// The table of the program's messages and the refusal.
#include "ui/messages.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/session.h"
#include "platform/speaker.h"
#include "ui/prompt.h"

namespace {

// Turns message numbers and system error numbers into short Romanian texts and puts them on the
// prompt line. The table is indexed by the Message enum, so its entries must keep the enum's
// order; one left out at the end would become a null pointer. Whatever is shown ends in
// show_message, and the refusals sound the error tone first. The log entry goes to session_log
// alone.
const char* const MessageTexts[MESSAGE_COUNT] = {
    "Nu se poate realiza",
    "Fisierul nu se poate deschide",
    "Definiti mai intai o retea !!",
    "Memorie insuficienta !!",
    "Numarul de intrari nu este putere a lui 2 !!",
    "Corect ? (d/n)",
    "Convertorul nu raspunde",
    "Nu exista semnal in memorie",
    "Inchidere ceruta: la revenirea in meniu",
    ("nu exista ecran grafic (DISPLAY nu e setat); pe un desktop porniti cu --window, altfel sub "
     "Xvfb: xvfb-run -a respiro --window"),
    "Lectie gresita",
    "Semnal inversat",
    "Calibrare refuzata",
    "Arhivatorul lucreaza... (Esc opreste)",
    "arhiva folosita de mai multi pacienti",
    "Salvat, netiparit",
    "Tiparit, raportul PDF nu se scrie",
};

}  // namespace

// No range check: MESSAGE_COUNT is the table's size, not a valid index.
const char* message_text(Message message) { return MessageTexts[message]; }

void say(Message message, const char* reason) {
  // Only null means no reason; an empty string would still add the colon and space.
  if (!reason) {
    show_message(message_text(message));
    return;
  }
  std::string text = std::string(message_text(message)) + ": " + reason;
  show_message(text.c_str());
}

void refuse(Message message, const char* reason) {
  error_beep();
  say(message, reason);
}

void refuse_text(const char* text) {
  error_beep();
  show_message(text);
}

void say_done(const char* what, const std::string& where) {
  // The message position to the line's end holds 54 characters.
  constexpr size_t room = 54;
  std::string text = std::string(what) + " " + where;
  // With "Salvat in" (9 characters) the last 54 - 9 - 4 = 41 characters of the path stay, filling
  // the line exactly; what must not exceed 50 characters.
  if (text.size() > room)
    text = std::string(what) + " ..." + where.substr(where.size() - (room - std::strlen(what) - 4));
  show_message(text.c_str());
}

const char* error_reason(int error) {
  switch (error) {
    case ENOENT: return "nu exista";
    case EACCES:
    case EPERM: return "acces interzis";
    case EISDIR: return "este un director";
    case ENODEV: return "nu este un fisier";  // a FIFO or a device where a file was asked for
    case ENOSPC:
#ifdef EDQUOT
    // Not every platform defines EDQUOT; where it exists, a used-up quota reads as a full disk.
    case EDQUOT:
#endif
      return "disc plin";
    case EROFS: return "disc protejat la scriere";
    case EIO: return "eroare de disc";
    case EBUSY: return "ocupat";
    case ENOTDIR: return "cale gresita";
    case ENAMETOOLONG: return "nume prea lung";
    case EMFILE:
    case ENFILE: return "prea multe fisiere deschise";
    default: return "eroare de sistem";
  }
}

void log_refusal(const char* what, const char* why) { session_log("refused %s: %s", what, why); }
