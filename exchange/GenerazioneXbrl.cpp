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
#include "platform/vb/IgnoraErrori.h"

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

bool costruisci(bool conFoglioStile, QString* istanza, QString* errore,
                QStringList* campiSenzaTesto = nullptr) {
    try {
        IstanzaXbrl::GeneraIstanzaXbrl(*istanza, conFoglioStile, IstanzaXbrl::ImpostazioniCorrenti(),
                                       campiSenzaTesto);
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

namespace {

// The items of the chart as the warnings name them: code and caption in quotes, by element and
// by code. Empty when the chart cannot be read (the names stay the taxonomy's and the codes).
struct NomiVoci {
    QHash<QString, QString> perElemento, perCodice;
};
NomiVoci nomiVoci() {
    NomiVoci n;
    vb::IgnoraErrori("without the chart the warning names elements and codes alone", [&] {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee, Denominazione, Xbrl FROM PianoContiCee ORDER BY CodiceCee"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")), db::adOpenStatic,
                db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codice = rs.Value(0).Nz().testo();
            const QString nome = codice + QStringLiteral(" \"") + rs.Value(1).Nz().testo() + u'"';
            n.perCodice.insert(codice, nome);
            const QString xbrl = rs.Value(2).Nz().testo().trimmed();
            if (!xbrl.isEmpty() && !n.perElemento.contains(xbrl)) n.perElemento.insert(xbrl, nome);
        }
    });
    return n;
}

QString dataAnno(bool attuale) {
    return vb::Format(
        attuale ? mDittaInLinea::FineEsercizioInLinea : mDittaInLinea::InizioEsercizioInLinea.addDays(-1),
        QStringLiteral("dd/mm/yyyy"));
}

QString importo(const vb::Valuta& v) {
    return vb::Format(v, QStringLiteral("#,##0"));
}

// A balance sheet that does not square, or two results that differ, with the rows where the
// civil code books a difference of rounding to whole euros.
QString testoSquadratura(const CoerenzaXbrl::Squadratura& q, const NomiVoci& nomi) {
    const auto voce = [&](const char* codice) {
        return nomi.perCodice.value(QLatin1String(codice), QLatin1String(codice));
    };
    const QString differenza = importo((q.primo - q.secondo).abs());
    if (q.tipo == CoerenzaXbrl::Squadratura::StatoPatrimoniale)
        return QStringLiteral("Lo stato patrimoniale al ") + dataAnno(q.attuale) +
               QStringLiteral(" non quadra: totale attivo ") + importo(q.primo) +
               QStringLiteral(", totale passivo ") + importo(q.secondo) + QStringLiteral(", differenza ") +
               differenza +
               QStringLiteral(
                   ". Il codice civile iscrive la differenza da arrotondamento all'unità di euro "
                   "in una riserva del patrimonio netto: ") +
               voce("PA.A.VII.04") + u'.';
    return QStringLiteral("L'utile (perdita) dell'esercizio al ") + dataAnno(q.attuale) +
           QStringLiteral(" del conto economico (") + importo(q.primo) +
           QStringLiteral(") è diverso da quello dello stato patrimoniale (") + importo(q.secondo) +
           QStringLiteral("), differenza ") + differenza +
           QStringLiteral(
               ". Il codice civile iscrive la differenza da arrotondamento all'unità di euro "
               "del conto economico tra i proventi e gli oneri straordinari: ") +
           voce("EC.E.20.b") + QStringLiteral(" o ") + voce("EC.E.21.c") + u'.';
}

// The totals that the taxonomy's calculations find against their parts (12 at most named).
QString testoScarti(const CoerenzaXbrl::Esito& esito, const NomiVoci& nomi) {
    QString testo = QStringLiteral(
        "Il bilancio non dà un'istanza XBRL coerente con la tassonomia: questi totali non sono la somma "
        "delle loro voci.\r\n");
    const int mostrati = 12;
    for (int i = 0; i < esito.scarti.size() && i < mostrati; ++i) {
        const CoerenzaXbrl::Scarto& s = esito.scarti[i];
        const QString voce = nomi.perElemento.value(s.totale, s.totale.section(u':', 1));
        testo += QStringLiteral("\r\n- ") + voce + QStringLiteral(" al ") +
                 dataAnno(!s.contesto.endsWith(u"Precedente")) + QStringLiteral(": totale ") +
                 importo(s.importo) + QStringLiteral(", somma delle voci ") + importo(s.somma);
    }
    if (esito.scarti.size() > mostrati)
        testo += QStringLiteral("\r\n... e altri %1 totali").arg(esito.scarti.size() - mostrati);
    return testo;
}

}  // namespace

QString ControllaCoerenza(const QString& istanza, bool abbreviato, const QStringList& campiSenzaTesto) {
    QStringList paragrafi;
    if (!campiSenzaTesto.isEmpty())
        paragrafi << (campiSenzaTesto.size() == 1 ? QStringLiteral("Il campo ")
                                                  : QStringLiteral("I campi ")) +
                         u'"' + campiSenzaTesto.join(QStringLiteral("\", \"")) + u'"' +
                         QStringLiteral(
                             " dei dati della ditta non ha alcun carattere che l'istanza XBRL possa "
                             "rappresentare (lettere, cifre, punteggiatura comune): viene depositato "
                             "in bianco.");
    const QHash<QString, vb::Valuta> fatti = CoerenzaXbrl::FattiImporto(istanza);
    const QList<CoerenzaXbrl::Squadratura> squadrature = CoerenzaXbrl::Quadratura(fatti);
    QString motivo;
    const QList<CoerenzaXbrl::Relazione>& relazioni = CoerenzaXbrl::Relazioni(&motivo);
    const CoerenzaXbrl::Esito esito =
        relazioni.isEmpty() ? CoerenzaXbrl::Esito() : CoerenzaXbrl::Verifica(fatti, abbreviato, relazioni);
    const NomiVoci nomi = squadrature.isEmpty() && esito.scarti.isEmpty() ? NomiVoci() : nomiVoci();
    for (const CoerenzaXbrl::Squadratura& q : squadrature) paragrafi << testoSquadratura(q, nomi);
    if (relazioni.isEmpty())
        paragrafi << motivo +
                         QStringLiteral(
                             ":\r\nla coerenza dell'istanza con la tassonomia non può essere verificata.");
    else if (!esito.scarti.isEmpty())
        paragrafi << testoScarti(esito, nomi);
    if (paragrafi.isEmpty()) return {};
    return paragrafi.join(QStringLiteral("\r\n\r\n")) +
           QStringLiteral(
               "\r\n\r\nGenerare comunque il file? (No: il file non viene scritto e si torna ai "
               "dati per correggerli)");
}

bool Genera(const QString& nome, QString* percorso, QString* errore,
            const std::function<bool(const QString& avviso)>& scriviComunque) {
    const QString cartella = CartellaDestinazione();
    *percorso = dentro(cartella, nome, QStringLiteral(".xbrl"), errore);
    if (percorso->isEmpty()) return false;
    QString istanza;
    QStringList campiSenzaTesto;
    if (!costruisci(false, &istanza, errore, &campiSenzaTesto)) return false;
    if (scriviComunque) {
        const QString avviso =
            ControllaCoerenza(istanza, mDittaInLinea::BilancioAbbreviatoInLinea, campiSenzaTesto);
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
