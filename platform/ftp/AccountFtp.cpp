/*
 * Reads an FTP account from the settings and words the messages shown when the service cannot be
 * used. ParolaAccount fetches one scrambled value with the two key texts stored beside it and
 * unscrambles it; ParoleMancanti runs it over the three required names, and its list has the form
 * that MessaggioNonConfigurato takes. Nothing is cached, so a changed setting counts from the next
 * call.
 */
#include "platform/ftp/AccountFtp.h"

#include "platform/ftp/CodificaTesto.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/Windows1252.h"

namespace ftp {

QString ParolaAccount(const QString& nome, const QString& chiave) {
    const os::Registro registro;
    const QString percorso = os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER,
                                                          chiave.isEmpty() ? os::ChiaveProgramma() : chiave);
    os::ValoreRegistro parola;
    if (!registro.LeggiValore(percorso, nome, &parola) || parola.tipo != os::REG_BINARY) return QString();
    // A key text that is absent or of another type becomes an empty key: the word is still
    // unscrambled, with a constant shift in place of that key.
    const auto testo = [&](const QString& n) {
        os::ValoreRegistro v;
        return registro.LeggiValore(percorso, n, &v) && (v.tipo == os::REG_SZ || v.tipo == os::REG_EXPAND_SZ)
                   ? vb::Windows1252::Codifica(v.testo)
                   : QByteArray();
    };
    return vb::Windows1252::Decodifica(DecodificaTesto(parola.dati, testo(kFtpChiave1), testo(kFtpChiave2)));
}

QString MessaggioCollegamento(const QString& causa) {
    QString testo = QStringLiteral(
        "Impossibile collegarsi al Servizio Assistenza: accertarsi di essere connessi ad internet, quindi "
        "ritentare!");
    if (!causa.isEmpty()) testo += QStringLiteral("\r\n\r\nCausa: ") + causa + u'.';
    return testo;
}

bool InChiaroConsentito(const QString& chiave) {
    const os::Registro registro;
    os::ValoreRegistro v;
    return registro.LeggiValore(os::Registro::PercorsoChiave(
                                    os::HKEY_CURRENT_USER, chiave.isEmpty() ? os::ChiaveProgramma() : chiave),
                                kFtpInChiaro, &v) &&
           v.tipo == os::REG_DWORD && v.numero == 1;
}

QStringList ParoleMancanti(const QString& chiave) {
    QStringList mancanti;
    // A word counts as missing also when its value is stored but unscrambles to an empty text.
    for (const QString& nome : {kFtpServer, kFtpUtente, kFtpPassword})
        if (ParolaAccount(nome, chiave).isEmpty()) mancanti << nome;
    return mancanti;
}

QString MessaggioNonConfigurato(const QStringList& mancanti) {
    QString elenco = mancanti.value(0);
    // The last name is joined with " e " and the ones before it with a comma, so three names give
    // "FtpServer, FtpUtente e FtpPassword".
    for (int i = 1; i < mancanti.size(); ++i)
        elenco += (i + 1 == mancanti.size() ? QStringLiteral(" e ") : QStringLiteral(", ")) + mancanti[i];
    return QStringLiteral("Il Servizio Assistenza non è configurato: ") +
           (mancanti.size() == 1 ? QStringLiteral("manca l'impostazione ")
                                 : QStringLiteral("mancano le impostazioni ")) +
           elenco + QStringLiteral(" del programma, che l'installazione riceve con le sue impostazioni.");
}

}  // namespace ftp
