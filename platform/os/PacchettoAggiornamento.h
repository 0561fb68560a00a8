#pragma once
// What every road of an update has in common, for the program's check at start and for the
// updater library: the Ed25519 signature that a package must carry, checked against the
// public key of the settings, and the description block ("[Informazioni]" ...) at the end of
// a package.
//
// A signature is a file of its own beside the signed one (its name followed by ".sig"),
// holding the 64 bytes of the signature raw or as base64 text. The public key is the text
// setting `ChiaveAggiornamenti` under the program's key: the 32 bytes of the key in base64.
// No key ships with the program, so without one nothing verifies and no update goes through.
#include <QByteArray>
#include <QString>
#include <optional>

namespace os {

// The public key of the updates as the settings hold it (base64); empty when not set.
QString ChiaveAggiornamenti();

// Why a package is not taken when its signature does not check, for the user's message: no
// key configured (then no update at all can be verified), or the signature itself.
QString MotivoFirmaNonVerificata();

// True when firma is the Ed25519 signature of dati under the public key (32 bytes, given in
// base64 as the setting holds it). Any malformed input is false.
bool FirmaValida(const QByteArray& dati, const QByteArray& firma, const QString& chiavePubblicaBase64);

// The signature as a signature file holds it: 64 raw bytes, or base64 text (blanks and line
// ends around it allowed).
QByteArray FirmaDaFile(const QByteArray& contenuto);

// True when the file and its signature file (each found without regard to case) can be read
// and the signature checks against the key. Files larger than limite are refused unread.
bool FileFirmato(const QString& file, const QString& fileFirma, const QString& chiavePubblicaBase64,
                 qint64 limite = qint64(1) << 30);

// The one rule of an update's version, for the search that chooses a package and for the
// check at start that hands it to the launcher: three whole numbers of one to four digits
// joined by points ("4.8.10"), blanks around it allowed. Anything else is no update.
bool VersioneAggiornamentoValida(const QString& versione);
// The rule as the user reads it, for the messages that refuse a version.
QString RegolaVersioneAggiornamento();

// The last "[Informazioni]" block of the file that begins within its last 20001 bytes, as
// bytes up to the end of the file; nullopt when the file cannot be read or holds none.
std::optional<QByteArray> DescrizionePacchetto(const QString& file);

}  // namespace os
