#pragma once
// The words of an FTP account as the settings keep them: each word is a binary value holding
// its bytes scrambled by CodificaTesto (direction +1), and the two key texts are the text
// values "FtpChiave1" and "FtpChiave2" of the same key. No word ships with the program: an
// installation receives them with its settings. A word is unscrambled only when it is about
// to be handed to the FTP control, and is never shown, logged or put into a message.
#include <QString>
#include <QStringList>

namespace ftp {

// The names of the assistance service's words (the updater may keep words of its own beside
// them, read the same way).
inline const QString kFtpServer = QStringLiteral("FtpServer");
inline const QString kFtpUtente = QStringLiteral("FtpUtente");
inline const QString kFtpPassword = QStringLiteral("FtpPassword");
inline const QString kFtpCartella = QStringLiteral("FtpCartella");
inline const QString kFtpChiave1 = QStringLiteral("FtpChiave1");
inline const QString kFtpChiave2 = QStringLiteral("FtpChiave2");
// The number value that allows plain FTP for the account (1); any other value, or none,
// requires TLS for the login.
inline const QString kFtpInChiaro = QStringLiteral("FtpInChiaro");

// The word of the binary value `nome`, unscrambled with the key texts, as text (Windows-1252).
// `chiave` is a key path below HKEY_CURRENT_USER (empty: the program's own key). Empty when
// the value is missing or not binary, or the settings cannot be read.
QString ParolaAccount(const QString& nome, const QString& chiave = QString());

// The message of a connection to the assistance service that failed, with its cause when one
// is known ("" for none): "Impossibile collegarsi al Servizio Assistenza: ..." and the cause.
QString MessaggioCollegamento(const QString& causa);

// True when the account of the key (empty: the program's own) allows plain FTP (kFtpInChiaro).
bool InChiaroConsentito(const QString& chiave = QString());

// The words of the assistance account that a connection needs (server, user, password) and
// that the settings of the key do not hold; empty when the account is configured.
QStringList ParoleMancanti(const QString& chiave = QString());
// The user's message for an account with those words missing: the service is not configured,
// and which settings are missing.
QString MessaggioNonConfigurato(const QStringList& mancanti);

}  // namespace ftp
