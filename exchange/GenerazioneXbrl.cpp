#include "exchange/GenerazioneXbrl.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "exchange/CoerenzaXbrl.h"
#include "exchange/IstanzaXbrl.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>

namespace GenerazioneXbrl {

namespace {

bool g_guasto = false;
const QString kRiservati = QStringLiteral("\"*/:<>?\\|");

// The text written whole under the name, replacing the earlier file only once everything is on
// disk, with the file mode of its folder.
bool scriviTesto(const QString& percorso, const QString& testo, QString* errore) {
    // The instance is ASCII by construction (every free text is escaped).
    const int numero = g_guasto ? ENOSPC : os::ScriviFileDati(percorso, testo.toLatin1() + "\r\n");
    if (numero != 0) {
        *errore = QStringLiteral("impossibile scrivere il file '%1': %2")
                      .arg(percorso, os::DescrizioneErroreSistema(numero));
        return false;
    }
    return true;
}

bool costruisci(bool conFoglioStile, QString* istanza, QString* errore) {
    try {
        IstanzaXbrl::GeneraIstanzaXbrl(*istanza, conFoglioStile);
        return true;
    } catch (const vb::Errore& e) {
        *errore = e.Description();
        return false;
    }
}

// The file of the name inside the folder, or empty when the name would leave it.
QString dentro(const QString& cartella, const QString& nome, const QString& estensione, QString* errore) {
    const QString motivo = ControllaNomeFile(nome);
    if (!motivo.isEmpty()) {
        *errore = motivo;
        return {};
    }
    if (cartella.isEmpty()) {
        *errore = QStringLiteral("Cartella di destinazione non disponibile");
        return {};
    }
    QDir().mkpath(cartella);
    const QString percorso = QDir(cartella).filePath(nome + estensione);
    const QString base = QFileInfo(cartella).canonicalFilePath();
    if (base.isEmpty() || QFileInfo(QFileInfo(percorso).absolutePath()).canonicalFilePath() != base) {
        *errore = QStringLiteral("Il nome del file non è valido");
        return {};
    }
    return percorso;
}

}  // namespace

QString ControllaNomeFile(const QString& nome) {
    if (nome.trimmed().isEmpty()) return QStringLiteral("Il nome del file è obbligatorio");
    if (nome.size() > 200) return QStringLiteral("Il nome del file non può superare i 200 caratteri");
    if (nome.startsWith(u'.') || nome.contains(QStringLiteral("..")))
        return QStringLiteral("Il nome del file non può iniziare con un punto né contenere \"..\"");
    for (const QChar c : nome) {
        if (c.unicode() < 32 || c.unicode() == 127)
            return QStringLiteral("Il nome del file non può contenere caratteri di controllo");
        if (kRiservati.contains(c))
            return QStringLiteral("Il nome del file non può contenere i caratteri \" * / : < > ? \\ |");
    }
    return {};
}

QString FiltraNomeFile(const QString& nome) {
    QString r;
    for (const QChar c : nome)
        if (!kRiservati.contains(c)) r += c;
    return r;
}

QString NomeProposto() {
    return mDittaInLinea::CodiceDittaInLinea + u'-' + mDittaInLinea::EsercizioInLinea.trimmed();
}

QString CartellaDestinazione() {
    return TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
}

QString ControllaCoerenza(const QString& istanza, bool abbreviato) {
    QString motivo;
    const QList<CoerenzaXbrl::Relazione>& relazioni = CoerenzaXbrl::Relazioni(&motivo);
    if (relazioni.isEmpty())
        return motivo +
               QStringLiteral(
                   ":\r\nla coerenza dell'istanza con la tassonomia non può essere verificata.\r\n\r\n"
                   "Generare comunque il file?");
    const CoerenzaXbrl::Esito esito =
        CoerenzaXbrl::Verifica(CoerenzaXbrl::FattiImporto(istanza), abbreviato, relazioni);
    if (esito.scarti.isEmpty()) return {};
    // The items of the chart by their element, for the names in the text.
    QHash<QString, QString> voci;
    try {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee, Denominazione, Xbrl FROM PianoContiCee ORDER BY CodiceCee"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString xbrl = rs.Value(2).Nz().testo().trimmed();
            if (!xbrl.isEmpty() && !voci.contains(xbrl))
                voci.insert(
                    xbrl, rs.Value(0).Nz().testo() + QStringLiteral(" \"") + rs.Value(1).Nz().testo() + u'"');
        }
    } catch (const vb::Errore&) {
        // The names stay the taxonomy's.
    }
    const QString formato = QStringLiteral("#,##0");
    const QString fine = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    const QString finePrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    QString testo = QStringLiteral(
        "Il bilancio non dà un'istanza XBRL coerente con la tassonomia: questi totali non sono la somma "
        "delle loro voci.\r\n");
    const int mostrati = 12;
    for (int i = 0; i < esito.scarti.size() && i < mostrati; ++i) {
        const CoerenzaXbrl::Scarto& s = esito.scarti[i];
        const QString voce = voci.value(s.totale, s.totale.section(u':', 1));
        testo += QStringLiteral("\r\n- ") + voce + QStringLiteral(" al ") +
                 (s.contesto.endsWith(u"Precedente") ? finePrecedente : fine) + QStringLiteral(": totale ") +
                 vb::Format(s.importo, formato) + QStringLiteral(", somma delle voci ") +
                 vb::Format(s.somma, formato);
    }
    if (esito.scarti.size() > mostrati)
        testo += QStringLiteral("\r\n... e altri %1 totali").arg(esito.scarti.size() - mostrati);
    return testo +
           QStringLiteral(
               "\r\n\r\nGenerare comunque il file? (No: si torna al bilancio per correggere i totali)");
}

bool Genera(const QString& nome, QString* percorso, QString* errore,
            const std::function<bool(const QString& avviso)>& scriviComunque) {
    const QString cartella = CartellaDestinazione();
    *percorso = dentro(cartella, nome, QStringLiteral(".xbrl"), errore);
    if (percorso->isEmpty()) return false;
    QString istanza;
    if (!costruisci(false, &istanza, errore)) return false;
    if (scriviComunque) {
        const QString avviso = ControllaCoerenza(istanza, mDittaInLinea::BilancioAbbreviatoInLinea);
        if (!avviso.isEmpty() && !scriviComunque(avviso)) {
            errore->clear();
            return false;
        }
    }
    return scriviTesto(*percorso, istanza, errore);
}

bool CopiaVisualizzazione(const QString& nome, bool conFoglioStile, QString* percorso, QString* errore) {
    const QString temporanea = os::CartellaTemporanea();
    *percorso = dentro(temporanea, nome, QStringLiteral(".xml"), errore);
    if (percorso->isEmpty()) return false;
    if (!conFoglioStile) {
        QString origine = dentro(CartellaDestinazione(), nome, QStringLiteral(".xbrl"), errore);
        if (origine.isEmpty()) return false;
        QFile::remove(*percorso);
        return os::CopiaFile(origine, *percorso, errore);
    }
    QString istanza;
    if (!costruisci(true, &istanza, errore)) return false;
    // The stylesheet the copy names, beside it: viewers refuse one from another folder.
    const QString foglio = IstanzaXbrl::FoglioStile(mDittaInLinea::BilancioAbbreviatoInLinea);
    QString origine = os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) + foglio);
    if (origine.isEmpty()) origine = os::PercorsoReale(os::CartellaCondivisa() + foglio);
    const QString copiaFoglio = temporanea + foglio;
    QFile::remove(copiaFoglio);
    if (origine.isEmpty() || !os::CopiaFile(origine, copiaFoglio, errore)) {
        if (errore->isEmpty())
            *errore = QStringLiteral("Foglio di stile ") + foglio + QStringLiteral(" non trovato");
        return false;
    }
    return scriviTesto(*percorso, istanza, errore);
}

QString SitoDeposito() {
    return os::Impostazione(QStringLiteral("XbrlSitoDeposito"));
}

bool ApriSitoDeposito(QString* errore) {
    const QUrl url(SitoDeposito());
    if (!url.isValid() || (url.scheme() != u"https" && url.scheme() != u"http")) {
        *errore = QStringLiteral("L'indirizzo del sito di deposito non è un indirizzo web valido");
        return false;
    }
    return os::ApriIndirizzo(url.toString(), errore);
}

void ImpostaGuastoScrittura(bool guasto) {
    g_guasto = guasto;
}

}  // namespace GenerazioneXbrl
