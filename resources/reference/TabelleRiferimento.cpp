/*
 * Describes the reference tables, checks their CSV sources and writes them into a new database
 * archive. Tabelle holds the descriptions that the rest works from: LeggiTabella reads a source,
 * compares its heading and turns each row into typed values through ValoriRiga, which calls Valore
 * for the columns and ControllaCodici for the table's own rules. GeneraArchivio does this for the
 * whole list before it hands ScriviArchivio a function that creates and fills the tables.
 * ScriviArchivio works on a temporary file and swaps it in at the end, so bad sources leave an
 * existing archive alone.
 */
#include "resources/reference/TabelleRiferimento.h"

#include "platform/db/Database.h"
#include "platform/db/TipiJet.h"
#include "platform/db/Transazione.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace TabelleRiferimento {

namespace {

// The size is a limit in characters that Valore enforces; the other column kinds carry 0.
Colonna T(const QString& nome, int dimensione) {
    return Colonna{nome, db::dbText, dimensione};
}
Colonna N(const QString& nome, int tipo) {
    return Colonna{nome, tipo, 0};
}
// A counter that does not come from the source: it is part of the table's definition but is left
// out of the heading and of the INSERT.
Colonna Contatore() {
    return Colonna{QStringLiteral("ID"), db::dbLong, 0, true, false};
}
// Created in the archive but not read from the source, so the INSERT does not name it.
Colonna Fisso(const QString& nome, int tipo) {
    return Colonna{nome, tipo, 0, false, false};
}

// The result keeps the order of the columns, and LeggiTabella demands exactly this heading.
QStringList NomiDaSorgente(const QList<Colonna>& colonne) {
    QStringList nomi;
    for (const Colonna& c : colonne)
        if (c.daSorgente) nomi << c.nome;
    return nomi;
}

// The order of the list is the order in which the tables are created and filled. A new table needs
// its entry here, and its own branches in ControllaCodici and ChiaveUnica if it has rules or a
// unique key.
QList<Tabella> CreaTabelle() {
    QList<Tabella> t;

    Tabella piano;
    piano.nome = QStringLiteral("_PianoContiCEE");
    piano.fileSorgente = QStringLiteral("PianoContiCEE.csv");
    piano.colonne = {T("Classe", 1),
                     T("CodiceCEE", 20),
                     T("CodiceCEEAbb", 20),
                     T("Tipo", 2),
                     N("Livello", db::dbByte),
                     T("SubCodice", 10),
                     T("Denominazione", 255),
                     T("DenominazioneAnalisi", 255),
                     N("Segno", db::dbInteger),
                     N("Completo", db::dbBoolean),
                     N("Abbreviato", db::dbBoolean),
                     N("CompletoObbligatorio", db::dbBoolean),
                     N("CompletoOpzionale", db::dbBoolean),
                     N("AbbreviatoObbligatorio", db::dbBoolean),
                     N("AbbreviatoOpzionale", db::dbBoolean),
                     T("Mesi", 1),
                     T("SiglaFin", 10),
                     T("SiglaFunz", 10),
                     T("SiglaEco", 10),
                     T("SiglaVarie", 10),
                     T("Xbrl", 150),
                     T("ExCodice", 20)};
    // Derived from the columns, so heading and values cannot fall out of step when a column is
    // added.
    piano.intestazione = NomiDaSorgente(piano.colonne);
    t << piano;

    Tabella analisi;
    analisi.nome = QStringLiteral("_DescrizioniAnalisi");
    analisi.fileSorgente = QStringLiteral("DescrizioniAnalisi.csv");
    analisi.colonne = {T("Analisi", 10), T("Sigla", 10),        N("Livello", db::dbByte),
                       T("Tipo", 1),     T("Descrizione", 100), N("Sequenza", db::dbLong)};
    analisi.intestazione = NomiDaSorgente(analisi.colonne);
    t << analisi;

    Tabella indici;
    indici.nome = QStringLiteral("_IndiciBilancio");
    indici.fileSorgente = QStringLiteral("IndiciBilancio.csv");
    indici.colonne = {T("Sigla", 20),
                      T("Descrizione", 100),
                      T("DescrizioneFormula", 150),
                      N("Tipo", db::dbByte),
                      N("Livello", db::dbByte),
                      N("Sequenza", db::dbLong),
                      N("Commento", db::dbMemo),
                      T("Numeratore", 150),
                      T("Denominatore", 150)};
    indici.intestazione = NomiDaSorgente(indici.colonne);
    t << indici;

    Tabella macro;
    macro.nome = QStringLiteral("_Macro");
    macro.fileSorgente = QStringLiteral("Macro.csv");
    // ID first, then the ten columns the refresh takes from the reference in the order of
    // its INSERT, then the columns that belong to each year.
    macro.colonne = {Contatore(),
                     N("Sequenza", db::dbLong),
                     T("CodiceMacro", 50),
                     T("CodiceInterno", 4),
                     T("Titolo", 100),
                     N("NumeroColonne", db::dbByte),
                     N("TipoFunzione", db::dbByte),
                     N("FlagProspetto", db::dbBoolean),
                     N("FlagElencoMacro", db::dbBoolean),
                     N("FlagTestoBase", db::dbBoolean),
                     N("FlagGeneraProspetto", db::dbBoolean),
                     Fisso("ProspettoRtf", db::dbMemo),
                     Fisso("PresenzaRighe", db::dbBoolean)};
    // Ten names for thirteen columns: ID, ProspettoRtf and PresenzaRighe are not expected in the
    // source.
    macro.intestazione = NomiDaSorgente(macro.colonne);
    t << macro;

    Tabella sede;
    sede.nome = QStringLiteral("TipoSede");
    sede.fileSorgente = QStringLiteral("TipoSede.csv");
    sede.colonne = {N("Codice", db::dbByte), T("Descrizione", 50)};
    sede.intestazione = NomiDaSorgente(sede.colonne);
    t << sede;

    // The copy brings along columns and heading; just the name and the source file differ.
    Tabella mansione = sede;
    mansione.nome = QStringLiteral("TipoMansione");
    mansione.fileSorgente = QStringLiteral("TipoMansione.csv");
    t << mansione;

    // The public list keeps its own header (dotted code and description); the archive
    // adds the six-character code the program stores.
    Tabella ateco;
    ateco.nome = QStringLiteral("Ateco2007");
    ateco.fileSorgente = QStringLiteral("Ateco2007.csv");
    // These three columns all count as coming from the source, so the INSERT has three
    // placeholders, although the source has two fields. ValoriRiga supplies the missing value by
    // deriving Sigla from the dotted code.
    ateco.colonne = {T("Sigla", 6), T("Codice", 8), T("Descrizione", 255)};
    ateco.intestazione = {QStringLiteral("codice"), QStringLiteral("descrizione")};
    t << ateco;
    return t;
}

// Text that is not a whole number and numbers outside the limits both give false, and valore then
// keeps its old content.
bool Intero(const QString& testo, long long minimo, long long massimo, long long* valore) {
    bool ok = false;
    const long long v = testo.toLongLong(&ok);
    if (!ok || v < minimo || v > massimo) return false;
    *valore = v;
    return true;
}

// A value of one column from its source text.
bool Valore(const Colonna& c, const QString& testo, vb::Variante* valore, QString* motivo) {
    // Handled before the types, so an empty number field is not refused as a malformed number.
    // Where a value is required, ControllaCodici has to say so.
    if (testo.isEmpty()) {
        // An empty flag is No; every other empty field is Null.
        *valore = c.tipo == db::dbBoolean ? vb::Variante(false) : vb::Variante::Null();
        return true;
    }
    long long v = 0;
    switch (c.tipo) {
        case db::dbBoolean:
            // Just the capital letters S and N are accepted; "s" or "1" is an error.
            if (testo == u"S")
                *valore = vb::Variante(true);
            else if (testo == u"N")
                *valore = vb::Variante(false);
            else {
                *motivo = QStringLiteral("%1: atteso S o N, trovato \"%2\"").arg(c.nome, testo);
                return false;
            }
            return true;
        case db::dbByte:
            // The byte type of the archive is unsigned, hence no negative numbers.
            if (!Intero(testo, 0, 255, &v)) {
                *motivo = QStringLiteral("%1: atteso un numero intero da 0 a 255, trovato \"%2\"")
                              .arg(c.nome, testo);
                return false;
            }
            *valore = vb::Variante(v);
            return true;
        case db::dbInteger:
            // The limits are those of a 16-bit signed number, so 32768 is refused here and does
            // not reach the archive.
            if (!Intero(testo, -32768, 32767, &v)) {
                *motivo = QStringLiteral("%1: atteso un numero intero, trovato \"%2\"").arg(c.nome, testo);
                return false;
            }
            *valore = vb::Variante(v);
            return true;
        case db::dbLong:
            // The limits of a 32-bit signed number; v is wider, so the comparison itself cannot
            // overflow.
            if (!Intero(testo, -2147483648LL, 2147483647LL, &v)) {
                *motivo = QStringLiteral("%1: atteso un numero intero, trovato \"%2\"").arg(c.nome, testo);
                return false;
            }
            *valore = vb::Variante(v);
            return true;
        case db::dbText:
            // Too long a text is refused, not cut: "12" in a column of size 1 stops the reading.
            if (testo.size() > c.dimensione) {
                *motivo = QStringLiteral("%1: testo di %2 caratteri, il campo ne ammette %3")
                              .arg(c.nome)
                              .arg(testo.size())
                              .arg(c.dimensione);
                return false;
            }
            // Outer spaces would make codes that look equal differ, so they are an error and are
            // not trimmed silently.
            if (testo != testo.trimmed()) {
                *motivo = QStringLiteral("%1: spazi all'inizio o alla fine di \"%2\"").arg(c.nome, testo);
                return false;
            }
            *valore = vb::Variante(testo);
            return true;
        // Memo text is taken as it stands, without a limit on length or a check on outer spaces.
        case db::dbMemo:
            *valore = vb::Variante(testo);
            return true;
        // Reached when a table description uses a column type that has no case above.
        default:
            *motivo = QStringLiteral("%1: tipo di colonna non gestito").arg(c.nome);
            return false;
    }
}

// Accepts AT, PA, OR or EC followed by any number of dotted groups of letters and digits, the
// single code EC2, or E with a number and perhaps one small letter. "AT.B.2" and "E.10.a" match;
// "AT." and "E.10.A" do not. The expression is built once, at the first call.
const QRegularExpression& FormaCodiceCee() {
    static const QRegularExpression re(
        QStringLiteral("^(AT|PA|OR|EC)(\\.[0-9A-Za-z]+)*$|^EC2$|^E\\.[0-9]+(\\.[a-z])?$"));
    return re;
}

// After the prefix comes a capital letter and then letters and digits alone, so a name with a
// hyphen or an underscore is refused.
const QRegularExpression& FormaXbrl() {
    static const QRegularExpression re(QStringLiteral("^itcc-ci:[A-Z][A-Za-z0-9]*$"));
    return re;
}

// The checks of a row that its table requires beyond the column types.
bool ControllaCodici(const Tabella& t, const QStringList& c, QString* motivo) {
    // Looks a field up by its heading name in the raw source text. A name missing from the heading
    // gives index -1, for which value() returns an empty string, so a misspelt name here behaves
    // like an empty field.
    auto campo = [&](const char* nome) { return c.value(t.intestazione.indexOf(QLatin1String(nome))); };
    if (t.nome == u"_PianoContiCEE") {
        const QString codice = campo("CodiceCEE");
        // An empty code does not match either, which makes the field compulsory.
        if (!FormaCodiceCee().match(codice).hasMatch()) {
            *motivo = QStringLiteral("CodiceCEE \"%1\" non è un codice del piano dei conti").arg(codice);
            return false;
        }
        // The abbreviated code may be missing, but when present it has the same form as the full
        // one.
        const QString abb = campo("CodiceCEEAbb");
        if (!abb.isEmpty() && !FormaCodiceCee().match(abb).hasMatch()) {
            *motivo = QStringLiteral("CodiceCEEAbb \"%1\" non è un codice del piano dei conti").arg(abb);
            return false;
        }
        const QString classe = campo("Classe");
        if (classe.size() != 1 || classe[0] < u'0' || classe[0] > u'4') {
            *motivo = QStringLiteral("Classe \"%1\": attesa una cifra da 0 a 4").arg(classe);
            return false;
        }
        const QString tipo = campo("Tipo");
        if (!tipo.isEmpty() && tipo != u"M") {
            *motivo = QStringLiteral("Tipo \"%1\": atteso M (totale) o vuoto").arg(tipo);
            return false;
        }
        // Compared as text: "+1" or "01" would pass as a number in Valore but is refused here, and
        // so is an empty field.
        const QString segno = campo("Segno");
        if (segno != u"1" && segno != u"-1") {
            *motivo = QStringLiteral("Segno \"%1\": atteso 1 o -1").arg(segno);
            return false;
        }
        const QString mesi = campo("Mesi");
        if (!mesi.isEmpty() && mesi != u"a" && mesi != u"b") {
            *motivo = QStringLiteral("Mesi \"%1\": atteso a, b o vuoto").arg(mesi);
            return false;
        }
        const QString xbrl = campo("Xbrl");
        if (!xbrl.isEmpty() && !FormaXbrl().match(xbrl).hasMatch()) {
            *motivo = QStringLiteral("Xbrl \"%1\": atteso un elemento itcc-ci:NomeElemento").arg(xbrl);
            return false;
        }
        // An empty flag counts as No, so a row with both fields empty is refused like one with two
        // N.
        if (campo("Completo") != u"S" && campo("Abbreviato") != u"S") {
            *motivo = QStringLiteral("la voce %1 non appartiene né al formato esteso né all'abbreviato")
                          .arg(codice);
            return false;
        }
    } else if (t.nome == u"_DescrizioniAnalisi") {
        const QString analisi = campo("Analisi");
        if (analisi != u"FIN" && analisi != u"FUNZ" && analisi != u"ECO") {
            *motivo = QStringLiteral("Analisi \"%1\": attesa FIN, FUNZ o ECO").arg(analisi);
            return false;
        }
        if (campo("Sigla").isEmpty()) {
            *motivo = QStringLiteral("Sigla mancante");
            return false;
        }
        const QString tipo = campo("Tipo");
        if (!tipo.isEmpty() && tipo != u"M") {
            *motivo = QStringLiteral("Tipo \"%1\": atteso M (totale) o vuoto").arg(tipo);
            return false;
        }
    } else if (t.nome == u"_IndiciBilancio") {
        if (campo("Sigla").isEmpty()) {
            *motivo = QStringLiteral("Sigla mancante");
            return false;
        }
        // One digit is required in the text itself, so "01" fails although Valore reads it as 1.
        const QString tipo = campo("Tipo");
        if (tipo.size() != 1 || tipo[0] < u'1' || tipo[0] > u'4') {
            *motivo = QStringLiteral("Tipo \"%1\": atteso il gruppo di indici da 1 a 4").arg(tipo);
            return false;
        }
    } else if (t.nome == u"_Macro") {
        if (campo("CodiceMacro").isEmpty()) {
            *motivo = QStringLiteral("CodiceMacro mancante");
            return false;
        }
        // The column's size already excludes longer codes; this excludes those of one to three
        // characters.
        const QString interno = campo("CodiceInterno");
        if (!interno.isEmpty() && interno.size() != 4) {
            *motivo = QStringLiteral("CodiceInterno \"%1\": attesi quattro caratteri").arg(interno);
            return false;
        }
    } else if (t.nome == u"TipoSede" || t.nome == u"TipoMansione") {
        // 255 stands for "no kind" in the year archives.
        if (campo("Codice") == u"255") {
            *motivo = QStringLiteral("Codice 255 è riservato all'assenza del tipo");
            return false;
        }
        // Valore turns an empty description into Null without complaint, so the requirement has to
        // be stated here.
        if (campo("Descrizione").isEmpty()) {
            *motivo = QStringLiteral("Descrizione mancante");
            return false;
        }
    } else if (t.nome == u"Ateco2007") {
        if (SiglaAteco(campo("codice")).isEmpty()) {
            *motivo = QStringLiteral("codice \"%1\": atteso un codice ATECO nella forma NN.NN.NN")
                          .arg(campo("codice"));
            return false;
        }
        // As for the kinds above, an empty description would otherwise go in as Null.
        if (campo("descrizione").isEmpty()) {
            *motivo = QStringLiteral("descrizione mancante");
            return false;
        }
    }
    return true;
}

// The key of a row that must be unique in its table; empty when the table has none.
QString ChiaveUnica(const Tabella& t, const QStringList& c) {
    // Keys are raw source text, compared with regard to case by the caller.
    auto campo = [&](const char* nome) { return c.value(t.intestazione.indexOf(QLatin1String(nome))); };
    if (t.nome == u"_PianoContiCEE") return campo("CodiceCEE");
    // The same Sigla may serve different analyses: "FIN/A" and "ECO/A" are two keys, while a
    // second "FIN/A" is a duplicate.
    if (t.nome == u"_DescrizioniAnalisi") return campo("Analisi") + u'/' + campo("Sigla");
    if (t.nome == u"_IndiciBilancio") return campo("Sigla");
    if (t.nome == u"_Macro") return campo("CodiceMacro");
    if (t.nome == u"TipoSede" || t.nome == u"TipoMansione") return campo("Codice");
    if (t.nome == u"Ateco2007") return campo("codice");
    return QString();
}

}  // namespace

// Built at the first call and kept until the program ends, which is why pointers to its elements
// can be handed out and stored.
const QList<Tabella>& Tabelle() {
    static const QList<Tabella> tabelle = CreaTabelle();
    return tabelle;
}

// Case does not matter, but the leading underscore is part of the name: "_macro" is found, "Macro"
// is not. The result is nullptr for an unknown name and otherwise points into the shared list, so
// the caller must not delete it.
const Tabella* TrovaTabella(const QString& nome) {
    for (const Tabella& t : Tabelle())
        if (t.nome.compare(nome, Qt::CaseInsensitive) == 0) return &t;
    return nullptr;
}

// Takes just the full form of three pairs of digits: "01.11.10" gives "011110", while "01.11"
// gives an empty string. Callers use the empty result as the sign of a bad code.
QString SiglaAteco(const QString& codicePuntato) {
    static const QRegularExpression re(QStringLiteral("^([0-9]{2})\\.([0-9]{2})\\.([0-9]{2})$"));
    const auto m = re.match(codicePuntato);
    if (!m.hasMatch()) return QString();
    return m.captured(1) + m.captured(2) + m.captured(3);
}

bool ValoriRiga(const Tabella& tabella, const QStringList& campi, QList<vb::Variante>* valori,
                QString* motivo) {
    // Must come first: the steps below index campi by position and rely on this count.
    if (campi.size() != tabella.intestazione.size()) {
        *motivo = QStringLiteral("%1 campi invece di %2").arg(campi.size()).arg(tabella.intestazione.size());
        return false;
    }
    valori->clear();
    if (tabella.nome == u"Ateco2007") {
        // Checked before the values are built, since the sigla is what the first column receives.
        const QString sigla = SiglaAteco(campi[0]);
        if (sigla.isEmpty()) {
            *motivo =
                QStringLiteral("codice \"%1\": atteso un codice ATECO nella forma NN.NN.NN").arg(campi[0]);
            return false;
        }
        vb::Variante descrizione;
        // Index 2 is Descrizione in the table, but the same text is field 1 in the source, because
        // Sigla has no field of its own.
        if (!Valore(tabella.colonne[2], campi[1], &descrizione, motivo)) return false;
        *valori << vb::Variante(sigla) << vb::Variante(campi[0]) << descrizione;
    } else {
        // i counts source fields, not columns, and moves on only when a field is used. In _Macro
        // the ID column is passed over, so Sequenza, the second column, takes field 0.
        int i = 0;
        for (const Colonna& c : tabella.colonne) {
            if (!c.daSorgente) continue;
            vb::Variante v;
            if (!Valore(c, campi[i], &v, motivo)) return false;
            *valori << v;
            ++i;
        }
    }
    // Comes after the type checks, so a wrong type is reported before a broken table rule.
    return ControllaCodici(tabella, campi, motivo);
}

bool LeggiTabella(const Tabella& tabella, const QString& cartellaSorgenti, DatiTabella* dati,
                  QString* errore) {
    // Stores the address, not a copy, so the table must outlive dati; those from Tabelle do.
    dati->tabella = &tabella;
    dati->valori.clear();
    const QString percorso = QDir(cartellaSorgenti).filePath(tabella.fileSorgente);
    if (!LeggiCsv(percorso, &dati->file, errore)) return false;
    // Names and order must both agree, because from here on the fields are found by position.
    if (dati->file.intestazione != tabella.intestazione) {
        *errore = MessaggioRiga(
            percorso, 1, QStringLiteral("intestazione attesa \"%1\"").arg(tabella.intestazione.join(u';')));
        return false;
    }
    // Maps a key to the line where it was first seen, so that the message about a repeat can name
    // both lines.
    QHash<QString, int> chiavi;
    for (const RigaCsv& riga : dati->file.righe) {
        QList<vb::Variante> valori;
        QString motivo;
        if (!ValoriRiga(tabella, riga.campi, &valori, &motivo)) {
            *errore = MessaggioRiga(percorso, riga.numero, motivo);
            return false;
        }
        const QString chiave = ChiaveUnica(tabella, riga.campi);
        // An empty key means that there is nothing to compare, and the row is accepted without a
        // check for repeats.
        if (!chiave.isEmpty()) {
            const auto it = chiavi.constFind(chiave);
            if (it != chiavi.constEnd()) {
                *errore =
                    MessaggioRiga(percorso, riga.numero,
                                  QStringLiteral("\"%1\" ripete la riga %2").arg(chiave).arg(it.value()));
                return false;
            }
            chiavi.insert(chiave, riga.numero);
        }
        // One entry for each row, in the same order as dati->file.righe; GeneraArchivio uses the
        // shared index to find the line of a failed insert.
        dati->valori << valori;
    }
    return true;
}

// Scans the settings file line by line and stops at the first PasswordArchivi. On failure the
// message carries the line reached, or 0 when the file does not open.
bool LeggiChiave(const QString& fileImpostazioni, QString* chiave, QString* errore) {
    QFile f(fileImpostazioni);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *errore = MessaggioRiga(fileImpostazioni, 0,
                                QStringLiteral("impossibile aprire il file: ") + f.errorString());
        return false;
    }
    int numero = 0;
    while (!f.atEnd()) {
        ++numero;
        const QString linea = QString::fromUtf8(f.readLine()).trimmed();
        // Section headings are skipped like comments, so the value is found whatever section it
        // stands in.
        if (linea.startsWith(u'#') || linea.startsWith(u';') || linea.startsWith(u'[')) continue;
        const qsizetype uguale = linea.indexOf(u'=');
        if (uguale < 0) continue;
        // The name is matched with regard to case. The value is what follows the first equals
        // sign, so it may contain others; outer spaces are dropped.
        if (linea.left(uguale).trimmed() == u"PasswordArchivi") {
            *chiave = linea.mid(uguale + 1).trimmed();
            // An empty value ends the search with an error; a later line with the same name is not
            // looked at.
            if (chiave->isEmpty()) {
                *errore = MessaggioRiga(fileImpostazioni, numero, QStringLiteral("PasswordArchivi è vuota"));
                return false;
            }
            return true;
        }
    }
    *errore = MessaggioRiga(fileImpostazioni, numero, QStringLiteral("manca il valore PasswordArchivi"));
    return false;
}

bool GeneraArchivio(const QString& cartellaSorgenti, const QString& destinazione, const QString& chiave,
                    QString* errore) {
    // Every source is read and checked before the archive is touched.
    QList<DatiTabella> tutte;
    // The first bad source ends the run, before ScriviArchivio has created so much as the
    // temporary file.
    for (const Tabella& t : Tabelle()) {
        DatiTabella dati;
        if (!LeggiTabella(t, cartellaSorgenti, &dati, errore)) return false;
        tutte << dati;
    }
    // The function captures by reference, which works because ScriviArchivio calls it before
    // returning.
    return ScriviArchivio(
        destinazione, chiave,
        [&](db::Connessione& cn) {
            for (const DatiTabella& dati : tutte) {
                const Tabella& t = *dati.tabella;
                QStringList definizioni, nomi, segnaposto;
                // The definitions cover the whole table, while names and placeholders cover the
                // filled columns: _Macro gets thirteen definitions and ten placeholders. The
                // placeholders must match in number and order the values made by ValoriRiga.
                for (const Colonna& c : t.colonne) {
                    definizioni << db::DefinizioneCampo(c.nome, c.tipo, c.dimensione, false, c.contatore);
                    if (c.contatore || !c.daSorgente) continue;
                    nomi << db::NomeSql(c.nome);
                    segnaposto << QStringLiteral("?");
                }
                cn.EseguiNativo(
                    QStringLiteral("CREATE TABLE %1 (%2)").arg(db::NomeSql(t.nome), definizioni.join(u", ")));
                const QString inserimento =
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(db::NomeSql(t.nome), nomi.join(u", "), segnaposto.join(u", "));
                for (int i = 0; i < dati.valori.size(); ++i) {
                    // The database error does not know the source, so it is thrown again with the
                    // same number and the path and line of the row. ScriviArchivio catches it and
                    // turns it into errore.
                    try {
                        cn.EseguiNativo(inserimento, dati.valori[i]);
                    } catch (const vb::Errore& e) {
                        throw vb::Errore(
                            e.Number(),
                            MessaggioRiga(dati.file.percorso, dati.file.righe[i].numero, e.Description()));
                    }
                }
            }
        },
        errore);
}

// Creates an archive with the given key and lets scrivi fill it inside one transaction. scrivi
// reports failure by throwing vb::Errore, and the text of that error ends up in errore. The
// destination changes only after everything has been written and closed.
bool ScriviArchivio(const QString& destinazione, const QString& chiave,
                    const std::function<void(db::Connessione&)>& scrivi, QString* errore) {
    const QFileInfo info(destinazione);
    if (!QDir().mkpath(info.absolutePath())) {
        *errore = QStringLiteral("%1: impossibile creare la cartella").arg(info.absolutePath());
        return false;
    }
    // Lies in the destination's folder, so the final rename does not cross file systems.
    // "Dati.mdb" is prepared as ".Dati.mdb.tmp".
    const QString temporaneo =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".tmp");
    // A file left by an interrupted run would otherwise be in the way of the new archive.
    QFile::remove(temporaneo);
    vb::Errore err(0, QString());
    if (!db::Connessione::CreaArchivio(temporaneo, chiave, &err)) {
        *errore = QStringLiteral("%1: %2").arg(destinazione, err.Description());
        return false;
    }
    bool riuscito = false;
    try {
        db::ConnessionePtr cn = db::Connessione::Apri(temporaneo, chiave, &err);
        // Sends a failed opening through the same catch as a failed write, so there is one
        // clean-up below.
        if (!cn) throw err;
        // Declared after cn, hence destroyed before it when scrivi throws, while the connection
        // still exists.
        db::Transazione transazione(*cn);
        scrivi(*cn);
        // Confirmed before the connection is closed. An exception in scrivi skips both steps and
        // leaves riuscito false.
        transazione.Conferma();
        cn->Close();
        riuscito = true;
    } catch (const vb::Errore& e) {
        *errore = e.Description();
    }
    // Stands outside the try block, where cn has already gone out of scope when the temporary file
    // is removed.
    if (!riuscito) {
        QFile::remove(temporaneo);
        return false;
    }
    // QFile::rename refuses an existing target, so the old archive has to go first. Up to this
    // point it was still in place.
    QFile::remove(destinazione);
    if (!QFile::rename(temporaneo, destinazione)) {
        QFile::remove(temporaneo);
        *errore = QStringLiteral("%1: impossibile scrivere l'archivio").arg(destinazione);
        return false;
    }
    return true;
}

}  // namespace TabelleRiferimento
