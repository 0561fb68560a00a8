#include "exchange/ImportazioneDbase.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDatabase.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneStringhe.h"
#include "balance/BalanceGrid.h"
#include "balance/SalvataggioBilancio.h"
#include "company/DiarioOperazione.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/db/Transazione.h"
#include "platform/dbf/TabellaDbf.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Formato.h"
#include "platform/vb/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <cerrno>
#include <memory>

namespace ImportazioneDbase {

namespace {

const QString kOrigine = QStringLiteral("ImportaDittaDbase");

QString conBarra(QString percorso) {
    if (!percorso.isEmpty() && !percorso.endsWith(u'/')) percorso += u'/';
    return percorso;
}

// The table of the file, or the reader's refusal as an import error.
dbf::TabellaDbf apriTabella(const QString& percorso, const QString& nome) {
    if (percorso.isEmpty())
        throw vb::Errore(53, QStringLiteral("File ") + nome + QStringLiteral(" non trovato."), kOrigine);
    QString errore;
    auto t = dbf::TabellaDbf::Apri(percorso, &errore);
    if (!t) throw vb::Errore(3051, percorso + QStringLiteral(": ") + errore, kOrigine);
    return std::move(*t);
}

vb::Variante testo(const dbf::TabellaDbf& t, qsizetype r, const char16_t* campo, int massimo = -1) {
    QString s = t.Testo(r, QStringView(campo));
    if (massimo >= 0) s.truncate(massimo);
    return s;
}

vb::Variante data(const dbf::TabellaDbf& t, qsizetype r, const char16_t* campo) {
    const QVariant v = t.Valore(r, QStringView(campo));
    return v.isValid() ? vb::Variante(v.toDate()) : vb::Variante::Null();
}

// A number of the table; an empty field is 0.
vb::Valuta numero(const dbf::TabellaDbf& t, qsizetype r, const char16_t* campo) {
    const QString s = t.Testo(r, QStringView(campo));
    if (s.isEmpty()) return {};
    const auto v = vb::Valuta::daTestoSql(s);
    if (!v)
        throw vb::Errore(13,
                         QStringLiteral("Valore non numerico nel campo ") + QString::fromUtf16(campo) +
                             QStringLiteral(": '") + s + u'\'',
                         kOrigine);
    return *v;
}

struct Importi {
    vb::Valuta attuale;
    vb::Valuta precedente;
};

// A row (the rows of one code) of the older balance left out, with its exact amounts.
struct RigaEsclusa {
    QString codice;
    Importi importi;
    QString motivo;
};

void inserisci(db::Connessione& c, const QString& tabella, const QStringList& campi,
               const QList<vb::Variante>& valori) {
    QStringList segni;
    for (qsizetype i = 0; i < campi.size(); ++i) segni << QStringLiteral("?");
    c.EseguiNativo(QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") +
                       campi.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                       segni.join(QStringLiteral(", ")) + u')',
                   valori);
}

// The company rows of the year archive: DatiDitta, its legal address and its EEC data.
void scriviDitta(db::Connessione& c, const dbf::TabellaDbf& d, qsizetype r) {
    const QString parIva = d.Testo(r, u"ParIva");
    inserisci(
        c, QStringLiteral("DatiDitta"),
        {QStringLiteral("RagioneSociale"), QStringLiteral("CodiceFiscale"), QStringLiteral("PartitaIva"),
         QStringLiteral("Note"), QStringLiteral("InizioEsercizio"), QStringLiteral("FineEsercizio")},
        {testo(d, r, u"Denomi"), parIva.size() == 16 ? vb::Variante(parIva) : testo(d, r, u"CodFis"),
         parIva.size() == 11 ? parIva : QString(), QString(), data(d, r, u"DatDal"), data(d, r, u"DatAl")});
    inserisci(c, QStringLiteral("DatiDittaSedi"),
              {QStringLiteral("TipoSede"), QStringLiteral("Indirizzo"), QStringLiteral("CAP"),
               QStringLiteral("Comune"), QStringLiteral("Provincia"), QStringLiteral("Telefono"),
               QStringLiteral("Fax")},
              {0, testo(d, r, u"Indiri", 35), testo(d, r, u"CAP"), testo(d, r, u"Comune"),
               testo(d, r, u"Provin"), testo(d, r, u"Telefo", 12), QString()});
    const int64_t tipo = numero(d, r, u"TipAmm").parteIntera();
    inserisci(
        c, QStringLiteral("DatiDittaCee"),
        {QStringLiteral("CapitaleSociale"), QStringLiteral("CapitaleVersato"), QStringLiteral("Rea"),
         QStringLiteral("ReaNumero"), QStringLiteral("TipoAmministrazione"), QStringLiteral("Amministratore"),
         QStringLiteral("ScadenzaAmministrazione"), QStringLiteral("CollegioSindacale"),
         QStringLiteral("ScadenzaCollegio"), QStringLiteral("BilancioAbbreviato")},
        {numero(d, r, u"CapSoc"), numero(d, r, u"CapVer"), testo(d, r, u"CIACOM"), numero(d, r, u"CCIAA"),
         static_cast<long long>(tipo == 0 ? 0 : 3 - tipo), testo(d, r, u"AmmUni"), data(d, r, u"ScaCon"),
         d.Testo(r, u"Colleg") == QStringLiteral("S"), data(d, r, u"ScaCol"),
         numero(d, r, u"TipBil").zero()});
}

// An amount of the older balance in whole units, half away from zero, as every other way in
// rounds it (the balance window, the accounting product, the XML and XBRL loads).
vb::Valuta importo(const dbf::TabellaDbf& b, qsizetype r, const char16_t* campo) {
    return qdGestioneStringhe::Arrotonda(vb::Variante(numero(b, r, campo)), 0);
}

// The older balance by item code (letters in upper case), in the order of its rows: each row's
// amounts rounded to whole units and the rows of one code summed, and the same sums exact.
struct BilancioDos {
    QStringList codici;
    QHash<QString, Importi> arrotondati, esatti;
};

BilancioDos leggiBilancio(const dbf::TabellaDbf& b) {
    BilancioDos r;
    for (qsizetype i = 0; i < b.NumeroRecord(); ++i) {
        if (b.Cancellato(i) || b.Testo(i, u"Comple").trimmed() != QStringLiteral("1")) continue;
        const QString codice = CodiceDos(b.Testo(i, u"Classe"), b.Testo(i, u"Gruppo"), b.Testo(i, u"SGrupp"),
                                         b.Testo(i, u"Voce"), b.Testo(i, u"SVoce"))
                                   .toUpper();
        if (!r.arrotondati.contains(codice)) r.codici << codice;
        Importi& imp = r.arrotondati[codice];
        imp.attuale = imp.attuale + importo(b, i, u"ImpAtt");
        imp.precedente = imp.precedente + importo(b, i, u"ImpPre");
        Importi& esatto = r.esatti[codice];
        esatto.attuale = esatto.attuale + numero(b, i, u"ImpAtt");
        esatto.precedente = esatto.precedente + numero(b, i, u"ImpPre");
    }
    return r;
}

// The chart items the older rows matched, by the item's code (case folded): the code of the
// rows, for the leaves and for the totals apart.
struct Corrispondenze {
    QHash<QString, QString> foglie, totali;
};

// One BilancioUfficiale row per chart item whose key (ExCodice, else CodiceCee) has amounts;
// totals ("M") get 0 for both years, computed from their leaves afterwards.
Corrispondenze scriviBilancio(const db::ConnessionePtr& c, const BilancioDos& bilancio) {
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT CodiceCee, ExCodice, Tipo FROM PianoContiCee ORDER BY Classe, CodiceCee"),
            c, db::adOpenStatic, db::adLockReadOnly);
    QList<QList<vb::Variante>> righe;
    Corrispondenze usate;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString ex = rs.Value(QStringLiteral("ExCodice")).Nz().testo().trimmed();
        const QString cee = rs.Value(QStringLiteral("CodiceCee")).Nz().testo();
        const QString chiave = (ex.isEmpty() ? cee.trimmed() : ex).toUpper();
        const auto trovato = bilancio.arrotondati.constFind(chiave);
        if (trovato == bilancio.arrotondati.cend()) continue;
        const bool totale = rs.Value(QStringLiteral("Tipo")).Nz().testo().trimmed() == QStringLiteral("M");
        (totale ? usate.totali : usate.foglie).insert(cee.toCaseFolded(), chiave);
        righe.append(
            {cee, totale ? vb::Valuta() : trovato->precedente, totale ? vb::Valuta() : trovato->attuale});
    }
    rs.Close();
    for (const auto& r : righe)
        inserisci(*c, QStringLiteral("BilancioUfficiale"),
                  {QStringLiteral("codPianoContiCee"), QStringLiteral("ImportoAnnoPrecedente"),
                   QStringLiteral("ImportoAnnoAttuale")},
                  r);
    return usate;
}

QString cifre(const vb::Valuta& v) {
    return vb::Format(v, QStringLiteral("#,##0.00"));
}

// The rows of the older balance that the year does not hold as they stand: a code that no item
// of the chart has, and a total whose amounts are not the sum of its items' (the year holds the
// sum of its items, rounded to units as they are). Called once the totals are computed.
QList<RigaEsclusa> righeEscluse(const db::ConnessionePtr& c, const BilancioDos& bilancio,
                                const Corrispondenze& usate,
                                const std::vector<SalvataggioBilancio::Sostituita>& sostituite) {
    QSet<QString> trovati;
    for (const QString& d : usate.foglie) trovati.insert(d);
    for (const QString& d : usate.totali) trovati.insert(d);
    QHash<QString, QString> motivi;
    for (const QString& codice : bilancio.codici)
        if (!trovati.contains(codice))
            motivi.insert(codice, QStringLiteral("nessuna voce del piano dei conti"));
    if (!usate.totali.isEmpty()) {
        // The totals of the older rows' own amounts, as the balance computes them.
        const BalanceGrid memorizzata = BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Completa, c);
        BalanceGrid esatta = memorizzata;
        for (RigaBilancio& r : esatta.righe) {
            const auto d = usate.foglie.constFind(r.CodiceCee.toCaseFolded());
            if (r.Totale() || d == usate.foglie.cend()) continue;
            r.AnnoAttuale = bilancio.esatti.value(*d).attuale;
            r.AnnoPrecedente = bilancio.esatti.value(*d).precedente;
        }
        esatta.CalcolaTotaliBilancio();
        for (size_t i = 0; i < esatta.righe.size(); ++i) {
            const RigaBilancio& r = esatta.righe[i];
            const auto d = usate.totali.constFind(r.CodiceCee.toCaseFolded());
            if (!r.Totale() || d == usate.totali.cend()) continue;
            const Importi& dos = bilancio.esatti.value(*d);
            if (dos.attuale == r.AnnoAttuale && dos.precedente == r.AnnoPrecedente) continue;
            const RigaBilancio& m = memorizzata.righe[i];
            motivi.insert(*d, QStringLiteral("totale della voce %1, che è calcolato dalle sue voci: %2 e %3")
                                  .arg(r.CodiceCee, cifre(m.AnnoAttuale), cifre(m.AnnoPrecedente)));
        }
    }
    // A row of the abridged format whose item the older rows also give in detail, otherwise.
    for (const SalvataggioBilancio::Sostituita& r : sostituite) {
        const auto d = usate.foglie.constFind(r.codice.toCaseFolded());
        if (d == usate.foglie.cend()) continue;
        motivi.insert(*d, QStringLiteral("riga del formato abbreviato, che le voci di %1 del formato esteso "
                                         "danno diversa: %2 e %3")
                              .arg(r.voce, cifre(r.derivata[0]), cifre(r.derivata[1])));
    }
    QList<RigaEsclusa> escluse;
    for (const QString& codice : bilancio.codici)
        if (motivi.contains(codice))
            escluse << RigaEsclusa{codice, bilancio.esatti.value(codice), motivi.value(codice)};
    return escluse;
}

// A text field of the list in the separated-values file: in quotes when it holds the separator,
// a quote or a line break, its quotes doubled.
QString campoCsv(const QString& testo) {
    if (!testo.contains(u';') && !testo.contains(u'"') && !testo.contains(u'\n') && !testo.contains(u'\r'))
        return testo;
    return u'"' + QString(testo).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// The rows left out, told to the user and kept in the year's documents folder.
void comunicaRigheEscluse(const QString& codice, const QList<RigaEsclusa>& escluse) {
    if (escluse.isEmpty()) {
        // A list left by an earlier import of the company is no list of this one.
        const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
        if (!cartella.isEmpty()) {
            const QString vecchio = os::PercorsoReale(cartella + NomeFileRigheEscluse());
            if (!vecchio.isEmpty() && !QFile::remove(vecchio))
                vb::MsgBox(QStringLiteral("Il file '%1' di un'importazione precedente non è stato rimosso: "
                                          "non elenca righe di questa importazione.")
                               .arg(vecchio),
                           vb::vbExclamation, QStringLiteral("Importazione"));
        }
        return;
    }
    QString testo = QStringLiteral("Codice;Importo anno attuale;Importo anno precedente;Motivo\r\n");
    for (const RigaEsclusa& r : escluse)
        testo += campoCsv(r.codice) + u';' + vb::Format(r.importi.attuale, QStringLiteral("0.00")) + u';' +
                 vb::Format(r.importi.precedente, QStringLiteral("0.00")) + u';' + campoCsv(r.motivo) +
                 QStringLiteral("\r\n");
    const QString cartella = TabellaPercorsi::Voce(TabellaPercorsi::kDocumentiEsercizio);
    const QString file = cartella + NomeFileRigheEscluse();
    int errore = cartella.isEmpty() ? ENOENT : 0;
    if (errore == 0) {
        QDir().mkpath(cartella);
        errore = os::ScriviFileDati(file, QByteArrayLiteral("\xEF\xBB\xBF") + testo.toUtf8());
    }
    QString messaggio =
        (escluse.size() == 1
             ? QStringLiteral("Una riga del bilancio del programma precedente non è stata importata")
             : QStringLiteral("%1 righe del bilancio del programma precedente non sono state importate")
                   .arg(escluse.size())) +
        QStringLiteral(" nell'azienda %1 (importi attuale e precedente):\n").arg(codice);
    const int mostrate = 15;
    for (int i = 0; i < escluse.size() && i < mostrate; ++i) {
        const RigaEsclusa& r = escluse[i];
        messaggio += QStringLiteral("\n- %1: %2 e %3 (%4)")
                         .arg(r.codice, cifre(r.importi.attuale), cifre(r.importi.precedente), r.motivo);
    }
    if (escluse.size() > mostrate)
        messaggio += QStringLiteral("\n... e altre %1 righe").arg(escluse.size() - mostrate);
    messaggio += errore == 0 ? QStringLiteral("\n\nL'elenco è salvato nel file '%1'.").arg(file)
                             : QStringLiteral("\n\nL'elenco non è stato salvato nel file '%1': %2.")
                                   .arg(file, os::DescrizioneErroreSistema(errore));
    vb::MsgBox(messaggio, vb::vbExclamation, QStringLiteral("Importazione"));
}

// The archives the company folder holds: DatiGenerali.mdb and every Esercizio*.mdb, any case.
QStringList archiviAttuali(const QString& cartella) {
    static const QRegularExpression modello(QStringLiteral("^(datigenerali|esercizio.*)\\.mdb$"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList r;
    for (const QFileInfo& f : QDir(cartella).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (modello.match(f.fileName()).hasMatch()) r << f.absoluteFilePath();
    return r;
}

// The years whose archives the folder holds, in order: "Esercizio2023.mdb" gives 2023.
QStringList anniDi(const QStringList& archivi) {
    QStringList anni;
    for (const QString& a : archivi) {
        const QString nome = QFileInfo(a).completeBaseName();
        if (nome.startsWith(QStringLiteral("Esercizio"), Qt::CaseInsensitive)) anni << nome.mid(9);
    }
    anni.sort(Qt::CaseInsensitive);
    return anni;
}

// Before anything changes: a company another workstation has in line is not replaced, and the
// user agrees to the replacement of one that exists, told its years and where they are kept.
bool sostituzioneAmmessa(const QString& elenco, const QString& codice) {
    const QString titolo = QStringLiteral("Importazione");
    const QString cartella = os::PercorsoReale(elenco + codice);
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir()) return true;
    if (const auto altrove = mDittaInLinea::RifiutoInLineaAltrove(conBarra(cartella), codice, titolo)) {
        vb::MsgBox(altrove->Rifiuto(QStringLiteral("l'importazione non viene eseguita")) +
                       QStringLiteral(".\nNessun archivio è stato modificato."),
                   vb::vbCritical, titolo);
        return false;
    }
    const QStringList vecchi = archiviAttuali(cartella);
    if (vecchi.isEmpty()) return true;
    const QStringList anni = anniDi(vecchi);
    const QString esercizi = anni.isEmpty() ? QStringLiteral("nessun esercizio")
                             : anni.size() == 1
                                 ? QStringLiteral("l'esercizio ") + anni.first()
                                 : QStringLiteral("gli esercizi ") + anni.join(QStringLiteral(", "));
    // An older copy of that name is never dropped: it keeps its data under its date.
    const QString bak = elenco + codice + QStringLiteral(".BAK");
    const QString precedente = os::PercorsoReale(bak);
    const QString conservata =
        precedente.isEmpty()
            ? QString()
            : QStringLiteral(
                  " La copia precedente che ha quel nome resta conservata, con la sua data, nella "
                  "cartella '%1'.")
                  .arg(DiarioOperazione::NomeDatato(precedente));
    const QString tolte = DiarioOperazione::FraseCopieTolte(DiarioOperazione::CopieDaTogliere(bak), true);
    return vb::MsgBox(QStringLiteral("L'azienda %1 esiste già, con %2.\n\nL'importazione sostituisce il suo "
                                     "archivio generale e tutti i suoi esercizi con il solo esercizio %3 del "
                                     "programma precedente; i documenti restano. Gli archivi sostituiti sono "
                                     "conservati nella cartella '%4'.%5%6\n\nContinuare l'importazione?")
                          .arg(codice, esercizi, Anno(), bak, conservata,
                               tolte.isEmpty() ? QString() : u' ' + tolte),
                      vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, titolo) == vb::vbYes;
}

}  // namespace

QString Anno() {
    return QStringLiteral("2005");
}

QString NomeFileRigheEscluse() {
    return QStringLiteral("Righe non importate dal programma precedente.csv");
}

QString CodiceNormalizzato(const QString& codice) {
    const QString c = codice.trimmed().toUpper();
    return mCodiciAzienda::CodiceDigitato(c) ? c : QString();
}

QString CodiceDos(const QString& classe, const QString& gruppo, const QString& sottogruppo,
                  const QString& voce, const QString& sottovoce) {
    const QString k = classe.trimmed();
    QString r = k == u"0"   ? QStringLiteral("AT")
                : k == u"1" ? QStringLiteral("PA")
                : k == u"2" ? QStringLiteral("OR")
                            : QStringLiteral("EC");
    const auto pieno = [](const QString& s) { return !s.trimmed().isEmpty(); };
    if (pieno(gruppo + sottogruppo + voce + sottovoce)) r += u'.';
    if (!gruppo.isEmpty()) r += gruppo.trimmed();
    if (pieno(sottogruppo + voce + sottovoce)) r += u'.';
    if (!sottogruppo.isEmpty()) r += sottogruppo.trimmed();
    if (pieno(voce + sottovoce)) r += u'.';
    if (!voce.isEmpty()) r += voce.trimmed();
    if (!sottovoce.isEmpty()) r += u'.' + sottovoce.trimmed();
    return r;
}

QString CartellaDati(const QString& radice) {
    if (radice.isEmpty()) return {};
    const QString p = os::PercorsoReale(conBarra(radice) + QStringLiteral("ZUB") + Anno().right(2) +
                                        QStringLiteral("/DIT"));
    return !p.isEmpty() && QFileInfo(p).isDir() ? p : QString();
}

QString TabellaDitte(const QString& radice) {
    const QString dati = CartellaDati(radice);
    if (dati.isEmpty()) return {};
    const QString p = os::PercorsoReale(dati + QStringLiteral("/DITT0.DBF"));
    return !p.isEmpty() && QFileInfo(p).isFile() ? p : QString();
}

namespace {

// The steps of the import, in its order; each names itself to the work (OperazioneAnnullabile::
// Passo) before it changes anything.

void controllaCodice(OperazioneAnnullabile& op, const QString& codice, const QString& codiceLetto) {
    op.Passo(QStringLiteral("codice"));
    if (codice.isEmpty())
        throw vb::Errore(
            5,
            QStringLiteral("il codice azienda '%1' non è valido (da 1 a %2 lettere A-Z o cifre 0-9).")
                .arg(codiceLetto.trimmed(), QString::number(mCodiciAzienda::kLunghezzaCodice)),
            kOrigine);
}

// The company's row of the older company table, with its year's dates, and the older data
// folder it was read from.
struct DittaDos {
    QString dati;
    dbf::TabellaDbf tabella;
    qsizetype riga;
    QDate dal, al;
};

// The older files, read whole before anything changes: the company's row and its balance.
DittaDos leggiDitta(OperazioneAnnullabile& op, const QString& radice, const QString& codice) {
    op.Passo(QStringLiteral("archivio delle aziende"));
    const QString dati = CartellaDati(radice);
    if (dati.isEmpty())
        throw vb::Errore(76,
                         QStringLiteral("Cartella dei dati non trovata: '") + conBarra(radice) +
                             QStringLiteral("ZUB") + Anno().right(2) + QStringLiteral("/DIT'"),
                         kOrigine);
    dbf::TabellaDbf ditte = apriTabella(TabellaDitte(radice), QStringLiteral("DITT0.DBF"));
    qsizetype riga = -1;
    for (qsizetype i = 0; i < ditte.NumeroRecord() && riga < 0; ++i)
        if (!ditte.Cancellato(i) && CodiceNormalizzato(ditte.Testo(i, u"Codice")) == codice) riga = i;
    if (riga < 0)
        throw vb::Errore(
            3021,
            QStringLiteral("l'azienda ") + codice + QStringLiteral(" non è presente nel file DITT0.DBF."),
            kOrigine);
    const QVariant dal = ditte.Valore(riga, u"DatDal");
    const QVariant al = ditte.Valore(riga, u"DatAl");
    if (!dal.isValid() || !al.isValid() || dal.toDate() > al.toDate())
        throw vb::Errore(3021,
                         QStringLiteral("le date dell'esercizio dell'azienda ") + codice +
                             QStringLiteral(" mancano o non sono valide."),
                         kOrigine);
    return {dati, std::move(ditte), riga, dal.toDate(), al.toDate()};
}

BilancioDos leggiBilancioDos(OperazioneAnnullabile& op, const DittaDos& ditta, const QString& codice) {
    op.Passo(QStringLiteral("bilancio"));
    const QString nomeBilancio = QStringLiteral("BI0") + Anno().right(2) + QStringLiteral(".DBF");
    const dbf::TabellaDbf bi =
        apriTabella(os::PercorsoReale(ditta.dati + u'/' + codice + u'/' + nomeBilancio), nomeBilancio);
    return leggiBilancio(bi);
}

// The companies folder, which must be there, and the company in line closed: its archives may
// be the ones replaced.
QString chiudiDittaInLinea(OperazioneAnnullabile& op) {
    const QString elenco = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    if (elenco.isEmpty() || !QFileInfo(elenco).isDir())
        throw vb::Errore(76, QStringLiteral("Cartella delle aziende non trovata: '") + elenco + u'\'',
                         kOrigine);
    op.Passo(QStringLiteral("chiusura dell'azienda in linea"));
    op.ChiudiDitta(true);
    return elenco;
}

// The new archives, empty, in a temporary folder beside the company's; the folder with its "/".
QString creaArchiviProvvisori(OperazioneAnnullabile& op, const QString& elenco, const QString& codice) {
    op.Passo(QStringLiteral("cartella provvisoria"));
    const QString provvisoria =
        op.NuovaCartella(mFileAzienda::NomeProvvisorio(elenco + codice, NomiDiLavoro::Provvisorio::Importa)) +
        u'/';
    const QString nome = QFileInfo(provvisoria.chopped(1)).fileName();
    op.Passo(QStringLiteral("archivio generale"));
    if (!mStruttureMDB::CreaArchivioDatiGenerali(nome, QStringLiteral("DatiGenerali"), true, false))
        throw vb::Errore(3343, QStringLiteral("Impossibile creare l'archivio 'DatiGenerali'."), kOrigine);
    op.Passo(QStringLiteral("archivio esercizio"));
    if (!mStruttureMDB::CreaArchivioEsercizio(Anno(), QStringLiteral("Esercizio"), true, false, true))
        throw vb::Errore(3343, QStringLiteral("Impossibile creare l'archivio 'Esercizio") + Anno() + u'\'',
                         kOrigine);
    return provvisoria;
}

// The year's data in the new year archive: the company, the balance rows, every row of the
// chart with the totals from the leaves and the derived rows. The older rows left out.
QList<RigaEsclusa> scriviEsercizio(OperazioneAnnullabile& op, const QString& provvisoria,
                                   const DittaDos& ditta, const BilancioDos& bilancio) {
    op.Passo(QStringLiteral("dati dell'esercizio"));
    db::ConnessionePtr anno = mCatalogoAziende::ApriArchivio(provvisoria + QStringLiteral("Esercizio") +
                                                             Anno() + QStringLiteral(".mdb"));
    mDatabase::AggiornaTabelleRiferimento(*anno);
    QList<RigaEsclusa> escluse;
    {
        db::Transazione transazione(*anno);
        scriviDitta(*anno, ditta.tabella, ditta.riga);
        const Corrispondenze usate = scriviBilancio(anno, bilancio);
        const std::vector<SalvataggioBilancio::Sostituita> sostituite =
            SalvataggioBilancio::CompletaImporti(anno, SalvataggioBilancio::kEntrambiGliAnni);
        escluse = righeEscluse(anno, bilancio, usate, sostituite);
        transazione.Conferma();
    }
    anno->Close();
    return escluse;
}

void scriviElencoEsercizi(OperazioneAnnullabile& op, const QString& provvisoria, const DittaDos& ditta) {
    op.Passo(QStringLiteral("elenco esercizi"));
    db::ConnessionePtr generale = mCatalogoAziende::ApriDatiGenerali(provvisoria);
    mCatalogoAziende::AggiungiEsercizio(*generale, {Anno(), ditta.dal, ditta.al});
    generale->Close();
}

// The company folder: the existing one (any case) or a new one; with its "/".
QString cartellaAzienda(OperazioneAnnullabile& op, const QString& elenco, const QString& codice) {
    op.Passo(QStringLiteral("cartella dell'azienda"));
    QString cartella = os::PercorsoReale(elenco + codice);
    if (!cartella.isEmpty() && !QFileInfo(cartella).isDir())
        throw vb::Errore(75, QStringLiteral("'") + cartella + QStringLiteral("' non è una cartella."),
                         kOrigine);
    if (cartella.isEmpty()) cartella = op.NuovaCartella(elenco + codice);
    return conBarra(cartella);
}

// The archives the import puts in the company folder.
QStringList archiviNuovi() {
    return {QStringLiteral("DatiGenerali.mdb"),
            QStringLiteral("Esercizio") + Anno() + QStringLiteral(".mdb")};
}

// The new archives exported beside their final names; the temporary names, in the same order.
QStringList esportaArchivi(OperazioneAnnullabile& op, const QString& provvisoria, const QString& cartella) {
    QStringList esportati;
    for (const QString& n : archiviNuovi()) {
        op.Passo(QStringLiteral("esportazione ") + n);
        const QString destinazione = op.Provvisorio(cartella + n, NomiDiLavoro::Provvisorio::Importa);
        mFileAzienda::EsportaArchivio(provvisoria + n, destinazione, QString());
        esportati << destinazione;
    }
    return esportati;
}

// The journal of an import over a company that has archives, which claims the company: once it
// is there no other work replaces the company, and no other workstation put it in line meanwhile.
// nullptr when the company had no archives (nothing is replaced).
std::shared_ptr<DiarioOperazione> iniziaDiario(OperazioneAnnullabile& op, const QString& cartella,
                                               const QString& codice) {
    if (archiviAttuali(cartella).isEmpty()) return nullptr;
    op.Passo(QStringLiteral("cartella degli archivi sostituiti"));
    auto diario = op.Diario(NomiDiLavoro::DiarioDi(cartella, NomiDiLavoro::Diario::Importazione),
                            NomiDiLavoro::Diario::Importazione, {QStringLiteral("azienda=") + codice},
                            OperazioneAnnullabile::FineDiario::Completa);
    if (const auto altro =
            mDittaInLinea::LavoroSullaDitta(codice, mDittaInLinea::kOgniEsercizio, diario->Percorso()))
        throw vb::Errore(70,
                         QStringLiteral("L'azienda ") + codice +
                             QStringLiteral(" non può essere sostituita ora: ") + altro->Descrizione(),
                         kOrigine);
    if (const auto altrove =
            mDittaInLinea::RifiutoInLineaAltrove(cartella, codice, QStringLiteral("Importazione")))
        throw vb::Errore(70, altrove->Rifiuto(QStringLiteral("l'importazione non viene eseguita"), {}),
                         kOrigine);
    return diario;
}

// The exported archives put in place. Over archives the company had: the one journalled replace
// (DiarioOperazione::SostituisciInCopia), the old ones into the company's ".BAK" folder as a
// restore keeps a replaced company, an older folder of that name under its date; a kill is
// finished or undone at the next start (RipresaLavori). Otherwise renamed into place. The
// temporary folder goes once the work is confirmed.
void mettiAlPosto(OperazioneAnnullabile& op, const std::shared_ptr<DiarioOperazione>& diario,
                  const QString& elenco, const QString& codice, const QStringList& esportati,
                  const QString& cartella, const QString& provvisoria) {
    QStringList finali;
    for (const QString& n : archiviNuovi()) finali << cartella + n;
    if (diario) {
        op.Passo(QStringLiteral("archivi sostituiti"));
        diario->SostituisciInCopia(archiviAttuali(cartella), esportati, finali,
                                   elenco + codice + QStringLiteral(".BAK"));
        // The new archives are all in place: a kill from here on is finished at the start.
        diario->Conferma();
    } else {
        for (qsizetype i = 0; i < finali.size(); ++i) {
            op.Passo(QStringLiteral("archivio ") + QFileInfo(finali[i]).fileName());
            op.Sposta(esportati[i], finali[i]);
        }
    }
    op.AllaConferma([provvisoria] { mFileAzienda::RimuoviAlbero(provvisoria); });
}

void registraNelCatalogo(OperazioneAnnullabile& op, const QString& codice, const QString& descrizione) {
    op.Passo(QStringLiteral("catalogo"));
    db::ConnessionePtr studio = mCatalogoAziende::ConnessioneStudio();
    op.Transazione(studio);
    mCatalogoAziende::RinominaAzienda(*studio, codice, descrizione);
    op.Passo(QStringLiteral("conferma"));
}

// The imported company put in line and opened once the import is done: the opening writes its
// own files (backups, documents folders) that are no part of the import. Then the notes'
// balance table of the year, from the amounts imported, and the rows left out told.
void apriImportata(const QString& codice, const QList<RigaEsclusa>& escluse) {
    QString inLinea = codice;
    QString anno = Anno();
    mDittaInLinea::ImpostaDittaInLinea(inLinea, anno);
    if (!mDittaInLinea::ApriDitta(true)) return;
    if (const auto errore = SalvataggioBilancio::RiscriviTabellaNota())
        vb::MsgBox(QStringLiteral("La tabella del bilancio della nota integrativa non è stata scritta: ") +
                       errore->Description() +
                       QStringLiteral("\nViene scritta al primo salvataggio degli importi di bilancio."),
                   vb::vbExclamation, QStringLiteral("Importazione"));
    comunicaRigheEscluse(codice, escluse);
}

}  // namespace

bool ImportaDittaDbase(const QString& codiceLetto, const QString& radice, const QString& descrizione) {
    const QString codice = CodiceNormalizzato(codiceLetto);
    if (!codice.isEmpty() && !sostituzioneAmmessa(TabellaPercorsi::Voce(TabellaPercorsi::kDitte), codice))
        return false;
    QList<RigaEsclusa> escluse;
    const bool riuscita = EseguiTuttoONiente(
        QStringLiteral("Errore importazione"),
        [](const vb::Errore& e) {
            return QStringLiteral("Errore durante l'importazione dati: \n") + QString::number(e.Number()) +
                   u' ' + e.Description() + QStringLiteral("\nL'operazione viene annullata!");
        },
        [&](OperazioneAnnullabile& op) {
            controllaCodice(op, codice, codiceLetto);
            const DittaDos ditta = leggiDitta(op, radice, codice);
            const BilancioDos bilancio = leggiBilancioDos(op, ditta, codice);
            const QString elenco = chiudiDittaInLinea(op);
            const QString provvisoria = creaArchiviProvvisori(op, elenco, codice);
            escluse = scriviEsercizio(op, provvisoria, ditta, bilancio);
            scriviElencoEsercizi(op, provvisoria, ditta);
            const QString cartella = cartellaAzienda(op, elenco, codice);
            const QStringList esportati = esportaArchivi(op, provvisoria, cartella);
            const auto diario = iniziaDiario(op, cartella, codice);
            mettiAlPosto(op, diario, elenco, codice, esportati, cartella, provvisoria);
            registraNelCatalogo(op, codice, descrizione);
        },
        16);
    if (riuscita) apriImportata(codice, escluse);
    return riuscita;
}

}  // namespace ImportazioneDbase
