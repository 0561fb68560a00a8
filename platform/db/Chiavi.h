#pragma once
// The keys of the archives, derived once per archive in a process. SQLCipher derives an
// archive's key from the archive password and the salt in the file's first 16 bytes (PBKDF2
// with the library's own iterations), and does it at every opening. Here the derived key is
// kept for the life of the process and given to SQLCipher as a raw key: the file format and
// the strength of its key are the same, and an archive opened again, its backup copies
// (made with the same salt) and the archives attached to it cost no derivation. Not for use
// outside platform/db.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace db::chiavi {

inline constexpr int kSale = 16;

// The key SQLCipher is given for a file of this salt: "x'<key>'" (the derived key, hex),
// or the password itself once the raw keys have been found not to match the library.
// Waits for a derivation of the same salt already under way on another thread.
QByteArray PerFile(const QByteArray& password, const QByteArray& sale);
// The key for a new file that takes this salt: "x'<key><salt>'", or the password.
QByteArray PerNuovoFile(const QByteArray& password, const QByteArray& sale);
// A fresh random salt.
QByteArray NuovoSale();

// Called when a raw key failed where the password itself opened the file: from then on this
// process gives SQLCipher the password, as it did before.
void DisattivaChiaviGrezze();
bool ChiaviGrezzeAttive();

// Starts the derivations for these salts on other threads.
void Prepara(const QByteArray& password, const QList<QByteArray>& sali);
// Forgets every key (they are overwritten first).
void Dimentica();

}  // namespace db::chiavi
