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

const char* message_text(Message message) { return MessageTexts[message]; }

void say(Message message, const char* reason) {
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
  if (text.size() > room)
    text = std::string(what) + " ..." + where.substr(where.size() - (room - std::strlen(what) - 4));
  show_message(text.c_str());
}

namespace {

// The words of the failures that name no detail.
const char* biosignal_failure_words(BiosignalFailureCode code) {
  switch (code) {
    case BIOSIGNAL_NO_FAILURE: return "";
    case BIOSIGNAL_NO_CHANNELS: return "Fisierul nu are niciun canal";
    case BIOSIGNAL_CANNOT_OPEN: return "Fisierul nu se poate deschide";
    case BIOSIGNAL_RATE_OUT_OF_RANGE:
      return "Fisier deteriorat: frecventa de esantionare in afara domeniului";
    case BIOSIGNAL_DURATION_OUT_OF_RANGE: return "Fisier deteriorat: durata in afara domeniului";
    case BIOSIGNAL_SAMPLES_OUT_OF_RANGE: return "Fisier deteriorat: numar de esantioane in afara domeniului";
    case BIOSIGNAL_NO_SUCH_CHANNEL: return "Canal inexistent";
    case BIOSIGNAL_TOO_LARGE: return "Fisierul este prea mare";
    case BIOSIGNAL_NO_MEMORY: return "Memorie insuficienta !!";
    case BIOSIGNAL_BAD_HEADER: return "Fisier deteriorat: antet gresit";
    case BIOSIGNAL_INCOMPLETE: return "Fisier deteriorat: date incomplete";
    case BIOSIGNAL_HELPER_MEMORY: return "Fisier deteriorat: citirea cere prea multa memorie";
    case BIOSIGNAL_HELPER_KILLED: return "Fisier deteriorat: cititorul s-a oprit (SIG";
    case BIOSIGNAL_HELPER_SLOW: return "Fisier deteriorat: citirea dureaza prea mult";
    case BIOSIGNAL_HELPER_TOO_MUCH: return "Fisier deteriorat: prea multe date";
    case BIOSIGNAL_HELPER_MISSING: return "Cititorul de formate lipseste: ";
    case BIOSIGNAL_HELPER_GARBLED: return "Fisier deteriorat: raspuns gresit al cititorului";
    case BIOSIGNAL_TOO_MANY_CHANNELS: return "Fisier deteriorat: prea multe canale";
    case BIOSIGNAL_WFDB_SEGMENTS: return "Inregistrare WFDB pe segmente: neacceptata";
    case BIOSIGNAL_WFDB_FORMAT: return "Format WFDB neacceptat: ";
    case BIOSIGNAL_BAD_FLAC: return "Fisier deteriorat: date FLAC gresite";
    case BIOSIGNAL_FLAC_FRAMES: return "Format FLAC cu mai multe esantioane pe cadru: neacceptat";
    case BIOSIGNAL_DATA_MISSING: return "Fisierul de date lipseste: ";
    case BIOSIGNAL_DATA_TOO_LARGE: return "Fisier deteriorat: fisier de date prea mare";
    case BIOSIGNAL_SKEW_PAST_DATA: return "Fisier deteriorat: decalajul semnalului depaseste datele";
    case BIOSIGNAL_CHECKSUM: return "Fisier deteriorat: suma de control gresita";
    case BIOSIGNAL_WRITE_FAILED: return "Eroare la scrierea fisierului .edf";
  }
  return "Fisierul nu se poate deschide";
}

}  // namespace

std::string biosignal_failure_text(const BiosignalFailure& failure) {
  std::string text = biosignal_failure_words(failure.code);
  switch (failure.code) {
    case BIOSIGNAL_HELPER_KILLED: return text + (failure.name.empty() ? "?" : failure.name) + ")";
    case BIOSIGNAL_HELPER_MISSING: return text + std::strerror(static_cast<int>(failure.number));
    case BIOSIGNAL_WFDB_FORMAT: return text + std::to_string(failure.number);
    case BIOSIGNAL_DATA_MISSING: return text + failure.name;
    default: return text;
  }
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
