#include "shell/MainModulo.h"

#include "archive/NomiDiLavoro.h"
#include "archive/RegistroProgramma.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "classlib/cUnzip.h"
#include "company/RipresaLavori.h"
#include "company/mCodiciAzienda.h"
#include "company/mFileAzienda.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/Aggiornamento.h"
#include "shell/CatalogoAziende.h"
#include "shell/PercorsiArchivi.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtDebug>
#include <algorithm>

namespace MainModulo {

namespace {

RigaComando g_riga;
AmbienteAvvio g_ambientePredefinito;
AmbienteAvvio* g_ambiente = nullptr;
bool g_uscita = false;
QSet<QString> g_archiviDetti;  // archives of the start already reported, with their cause
int g_profonditaUscita = 0;

// A file of the folder found without regard to case; empty when missing.
QString trova(const QString& cartella, const QString& nome) {
    return os::PercorsoReale(cartella + nome);
}

// True when the folder or one of the folders inside it holds a file.
bool contieneFile(const QString& cartella) {
    QDirIterator it(cartella, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    return it.hasNext();
}

// The keys of the archives this start will open (each costs the whole key derivation of the
// file format) are derived on other threads while the main window is made.
void preparaChiavi(const QString& programma, const RigaComando& riga) {
    QString dati = os::NormalizzaPercorso(
        RegistroProgramma::LeggiRegistro(QStringLiteral("ArchiviPath")).testo().trimmed());
    if (!dati.isEmpty() && !dati.endsWith(u'/')) dati += u'/';
    QStringList archivi{programma + QStringLiteral("Tabelle.mdb")};
    if (!dati.isEmpty()) {
        archivi << dati + QStringLiteral("DatiStudio.mdb") << dati + QStringLiteral("DOC/Catalogo.mdb")
                << TabellaPercorsi::CartellaSupporto(dati) + QStringLiteral("Supporto.mdb");
        const QString codice =
            RegistroProgramma::LeggiRegistro(QStringLiteral("DittaInLineaCodice")).testo().trimmed();
        QString anno =
            riga.daLirana
                ? riga.esercizio
                : RegistroProgramma::LeggiRegistro(QStringLiteral("DittaInLineaEsercizio")).testo().trimmed();
        if (anno.isEmpty() || anno.contains(u'/') || anno.contains(QLatin1String("..")))
            anno = QString::number(QDate::currentDate().year() - 1);
        if (!codice.isEmpty() && !codice.contains(u'/') && !codice.contains(QLatin1String("..")))
            archivi << dati + QStringLiteral("DIT/") + codice + QStringLiteral("/DatiGenerali.mdb")
                    << dati + QStringLiteral("DIT/") + codice + QStringLiteral("/Esercizio") + anno +
                           QStringLiteral(".mdb");
    }
    for (QString& a : archivi)
        if (const QString reale = os::PercorsoReale(a); !reale.isEmpty()) a = reale;
    db::PreparaChiavi(archivi, os::PasswordArchivi());
}

void chiudiSeAperta(const QString& nome) {
    vb::IgnoraErrori("an archive that fails to close is let go", [&] {
        if (qdGestioneTabelle::EsisteConnessione(nome)) qdGestioneTabelle::ChiudiDatabase(nome, false);
    });
}

}  // namespace

QString TitoloFinestraPrincipale() {
    return QStringLiteral("C O R V A N E") + QStringLiteral(" - ") +
           QStringLiteral("Corvane e nota integrativa");
}

const RigaComando& RigaComandoCorrente() {
    return g_riga;
}
void ImpostaRigaComando(const RigaComando& riga) {
    g_riga = riga;
}

AmbienteAvvio& Ambiente() {
    return g_ambiente ? *g_ambiente : g_ambientePredefinito;
}
void RegistraAmbiente(AmbienteAvvio* ambiente) {
    g_ambiente = ambiente;
}

bool UscitaInCorso() {
    return g_uscita;
}

void AzzeraStato() {
    g_riga = RigaComando();
    g_archiviDetti.clear();
    g_uscita = false;
    g_profonditaUscita = 0;
    ConfermaBilancioImportato = false;
}

namespace {

// An archive of the start that does not open is told once, with its cause and its copies.
void apriArchivioStudio(long indice, const QString& nomeArchivio, const QString& connessione,
                        bool giornaliera, const QString& descrizione, const QString& rimedio = {}) {
    bool crea = false;
    bool forma = false;
    bool copiaGiornaliera = giornaliera;
    bool aperto = false;
    if (!vb::IgnoraErrori(
            "a failure after the opening (the version upgrade) leaves the connection open", [&] {
                aperto = qdGestioneTabelle::ApriDatabase(indice, nomeArchivio, connessione, QString(), &crea,
                                                         &forma, &copiaGiornaliera);
            }))
        return;
    const vb::Errore causa = qdGestioneTabelle::ErroreApertura();
    if (aperto || causa.Number() == 0) return;
    const QString archivio = qdGestioneTabelle::PercorsoArchivio(TabellaPercorsi::Voce(indice), nomeArchivio);
    // The start and the rebuild of the catalogue both open them: one message per archive and
    // cause in a run.
    if (g_archiviDetti.contains(archivio + causa.Description())) return;
    g_archiviDetti.insert(archivio + causa.Description());
    vb::MsgBox(QStringLiteral("Impossibile aprire l'archivio ") + descrizione + archivio +
                   QStringLiteral("\n") + qdGestioneTabelle::SpiegazioneArchivio(archivio, causa) + rimedio,
               vb::vbCritical, vb::TitoloProgramma());
}

// The SQLite journal of an archive that a kill left without its header (its first page not yet
// written, or a journal that was never hot): nothing to roll back. A hot one (its header's magic
// there) is never swept: the next opening of the archive rolls it back.
bool giornaleFreddo(const QString& percorso) {
    static const QByteArray kMagia = QByteArray::fromHex("d9d505f920a163d7");
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) && f.read(kMagia.size()) != kMagia;
}

// The names are the folder's as read by the caller (the start reads hundreds of company
// folders at once); a leftover's name alone gets a closer look. The program's temporary kinds
// (NomiDiLavoro) are swept by their rule: work being built or on its way out once that work is gone
// (os::Lasciati: the mark of that work names them; what no mark names once seen unchanged for the
// age rule: another workstation may be building one now), with the engine's side files beside an
// archive among them; data put aside only by its journal, never here; and an engine journal
// left without its header beside an archive, by the age rule. While a restore's journal is there,
// what a restore rebuilds stays: the journal may need it to finish its swaps.
void spazzaLasciati(const QString& cartella, const QStringList& nomi, os::Lasciati& lasciati,
                    bool ripristinoInCorso) {
    QDir d(cartella);
    // Judged first, removed after: a side file goes with its archive, not while the archive's
    // work may go on, and alone once the archive has gone.
    QHash<QString, bool> via;
    const auto daRimuovere = [&](const QString& f) {
        const auto it = via.constFind(f);
        return it != via.cend() ? *it : *via.insert(f, lasciati.DaRimuovere(f));
    };
    const QString ripristino = u'.' + NomiDiLavoro::Motivo(NomiDiLavoro::Provvisorio::Ripristino) + u'-';
    QStringList rimossi;
    for (const QString& nome : nomi) {
        const QString f = d.filePath(nome);
        const std::optional<NomiDiLavoro::Temporaneo> t = NomiDiLavoro::RiconosciTemporaneo(nome);
        if (!t) {
            if (nome.endsWith(QLatin1String("-journal")) && QFileInfo::exists(d.filePath(nome.chopped(8))) &&
                giornaleFreddo(f) && daRimuovere(f))
                rimossi << f;
            continue;
        }
        if (t->regola != NomiDiLavoro::Regola::Via || (ripristinoInCorso && t->base.contains(ripristino)))
            continue;
        const QString base = d.filePath(t->base);
        const bool conArchivio = t->laterale && QFileInfo::exists(base);
        if (conArchivio ? daRimuovere(base) : daRimuovere(f)) rimossi << f;
    }
    for (const QString& f : std::as_const(rimossi)) {
        qWarning().noquote() << "Rimosso quanto lasciato da un'operazione interrotta:" << f;
        mFileAzienda::RimuoviAlbero(f);
    }
}

// A folder a restore rebuilt beside the folder in use ("__" + its name) and never swapped in:
// the package still holds it. It goes once the restore that made it is gone.
void spazzaRicostruita(const QString& ricostruita, os::Lasciati& lasciati) {
    const QFileInfo f(ricostruita);
    if (!f.isDir() || f.isSymLink() || !lasciati.DaRimuovere(ricostruita)) return;
    qWarning().noquote() << "Rimosso quanto lasciato da un ripristino interrotto:" << ricostruita;
    mFileAzienda::RimuoviAlbero(ricostruita);
}

// What the restores stopped by a kill left told at the start (they are taken up before the
// standard documents are looked at, and told with the rest).
QStringList& ripristiniRipresi() {
    static QStringList r;
    return r;
}

// What an earlier version put aside without a journal in a company's folder and a kill left
// (NomiDiLavoro::Regola::Rimetti): the archive a load replaced (".Esercizio2025.mdb.sostituito-"
// six digits). Without a file of its name (a kill between the two renames) it goes back under it;
// beside the loaded archive it stays, under a name the user sees and dated, and the user is told.
// Left alone while another workstation has the archive in line.
void rimettiAccantonato(const QString& cartella, const QString& nome, const QString& ditta,
                        QStringList* avvisi) {
    const QFileInfo f(cartella + u'/' + nome);
    const std::optional<NomiDiLavoro::Temporaneo> t = NomiDiLavoro::RiconosciTemporaneo(nome);
    if (!f.isFile() || !t || t->laterale || t->regola != NomiDiLavoro::Regola::Rimetti) return;
    const QString finale = cartella + u'/' + t->finale;
    if (os::InUsoAltrove(finale)) return;
    const bool archivio = t->finale.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
    try {
        if (os::PercorsoReale(finale).isEmpty()) {
            mFileAzienda::RinominaSenzaSostituire(f.filePath(), finale);
            *avvisi << (archivio ? QStringLiteral(
                                       "Il caricamento dei dati nell'archivio '%1' dell'azienda %2 si era "
                                       "interrotto: l'archivio di prima è stato rimesso al suo posto.")
                                 : QStringLiteral(
                                       "La modifica del nome del documento allegato '%1' dell'azienda %2 "
                                       "si era interrotta: il documento è stato rimesso al suo posto."))
                           .arg(t->finale, ditta);
            return;
        }
        if (!archivio) return;
        QString datato = finale + QStringLiteral(".sostituito-") +
                         f.lastModified().toString(QStringLiteral("yyyyMMdd-hhmmss"));
        QString libero = datato + QStringLiteral(".bak");
        for (int n = 2; QFileInfo::exists(libero); ++n)
            libero = datato + u'-' + QString::number(n) + QStringLiteral(".bak");
        mFileAzienda::RinominaSenzaSostituire(f.filePath(), libero);
        *avvisi
            << QStringLiteral(
                   "Il caricamento dei dati nell'archivio '%1' dell'azienda %2 si era interrotto dopo aver "
                   "sostituito l'archivio: l'archivio contiene i dati caricati; quello di prima è conservato "
                   "in '%3' finché non lo si elimina.")
                   .arg(t->finale, ditta, libero);
    } catch (const vb::Errore& e) {
        qWarning().noquote() << "Dato accantonato non ripreso:" << f.filePath() << e.Description();
    }
}

void riprendiAccantonati(const QString& cartella, const QStringList& nomi, QStringList* avvisi) {
    const QString ditta = QFileInfo(cartella).fileName();
    for (const QString& nome : nomi)
        if (nome.startsWith(u'.')) rimettiAccantonato(cartella, nome, ditta, avvisi);
}

// What a company operation stopped by a kill leaves: a deletion, an import or a new year half
// done is finished or undone by its journal; temporary names in the companies folder and in each
// company's folder are swept; a company folder that took its name but never got its catalogue
// row is found again by the rebuild of the catalogue (it would block its code). What was finished
// or undone is told.
void riprendiLasciati(QStringList* avvisi) {
    *avvisi << ripristiniRipresi();
    ripristiniRipresi().clear();
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati);
    if (ditte.isEmpty() || !QFileInfo(ditte).isDir()) return;
    vb::IgnoraErrori("a work that cannot be taken up now is tried again at the next start",
                     [&] { *avvisi << RipresaLavori::RiprendiAziende(); });
    // The companies folder read once, after its own journals (they may put a company folder
    // back): its leftovers, the company folders, whose names are read all at once, and those a
    // restore rebuilt; only the names of these are looked at closer.
    QStringList nomiDitte = os::NomiNellaCartella(ditte);
    std::sort(nomiDitte.begin(), nomiDitte.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList cartelle, ricostruite;
    for (const QString& nome : std::as_const(nomiDitte)) {
        const mCodiciAzienda::VoceDitte voce = mCodiciAzienda::VoceCartellaDitte(nome);
        if (voce == mCodiciAzienda::VoceDitte::Altra) continue;
        const QFileInfo f(QDir(ditte).filePath(nome));
        if (!f.isDir() || f.isSymLink()) continue;
        (voce == mCodiciAzienda::VoceDitte::Azienda ? cartelle : ricostruite) << f.filePath();
    }
    QList<QStringList> nomi = os::NomiNelleCartelle(cartelle);
    // The years' journals first; a folder that had one is read again.
    vb::IgnoraErrori("a work that cannot be taken up now is tried again at the next start", [&] {
        for (qsizetype i = 0; i < cartelle.size(); ++i)
            if (RipresaLavori::RiprendiEsercizi(cartelle[i], nomi[i], avvisi))
                nomi[i] = os::NomiNellaCartella(cartelle[i]);
    });
    // The marks of the work in the data folder, read once for the whole look.
    os::Lasciati lasciati(dati + QStringLiteral("DatiStudio.mdb"));
    // A restore's journal still there (its restore under way, or not taken up) may need its
    // rebuilt folders.
    const bool ripristinoInCorso = !NomiDiLavoro::DiariRipristino(dati).isEmpty();
    QStringList aziende;
    vb::IgnoraErrori("a leftover that cannot be removed is tried again at the next start", [&] {
        spazzaLasciati(dati, os::NomiNellaCartella(dati), lasciati, ripristinoInCorso);
        spazzaLasciati(ditte, nomiDitte, lasciati, ripristinoInCorso);
        if (!ripristinoInCorso) {
            const QFileInfo documenti(QDir::cleanPath(TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti)));
            spazzaRicostruita(documenti.absolutePath() + QStringLiteral("/__") + documenti.fileName(),
                              lasciati);
            for (const QString& r : std::as_const(ricostruite)) spazzaRicostruita(r, lasciati);
        }
        for (qsizetype i = 0; i < cartelle.size(); ++i) {
            spazzaLasciati(cartelle[i], nomi[i], lasciati, ripristinoInCorso);
            riprendiAccantonati(cartelle[i], nomi[i], avvisi);
            if (nomi[i].contains(QStringLiteral("DatiGenerali.mdb"), Qt::CaseInsensitive))
                aziende << QFileInfo(cartelle[i]).fileName().toUpper();
        }
        lasciati.TogliSegniFiniti();
    });
    if (aziende.isEmpty() || !qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbDatiStudio"))) return;
    QStringList elencate;
    if (!vb::IgnoraErrori("without the catalogue there is nothing to compare", [&] {
            elencate =
                mStruttureMDB::LeggiTesti(*qdGestioneTabelle::Connessione(QStringLiteral("dbDatiStudio")),
                                          QStringLiteral("SELECT Upper(Trim(Codice)) FROM ElencoAziende"));
        }))
        return;
    for (const QString& a : aziende) {
        if (elencate.contains(a)) continue;
        qWarning().noquote() << "L'azienda" << a << "non è nel catalogo: il catalogo viene ricostruito";
        RicostruisciCatalogo(false);
        ApriArchiviStudio();
        return;
    }
}

}  // namespace

void ApriArchiviStudio() {
    apriArchivioStudio(TabellaPercorsi::kDati, QStringLiteral("DatiStudio"), QStringLiteral("dbDatiStudio"),
                       true, QStringLiteral("dello studio "));
    apriArchivioStudio(
        TabellaPercorsi::kProgramma, QStringLiteral("Tabelle"), QStringLiteral("dbTabelle"), false,
        QStringLiteral("delle tabelle di riferimento "),
        QStringLiteral("\nL'archivio è distribuito con il programma: eliminato, al prossimo avvio "
                       "viene copiato di nuovo dalla cartella di installazione."));
}

void ChiudiArchiviStudio() {
    chiudiSeAperta(QStringLiteral("dbDatiStudio"));
    chiudiSeAperta(QStringLiteral("dbTabelle"));
}

namespace {

// Moves the files of the folder da into a, keeping their folders below it; a file already
// in a is replaced only when asked.
void spostaFile(const QString& da, const QString& a, bool sovrascrivi) {
    QDirIterator voci(da, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (voci.hasNext()) {
        const QString file = voci.next();
        const QString destinazione = a + QDir(da).relativeFilePath(file);
        if (QFileInfo::exists(destinazione)) {
            if (!sovrascrivi) continue;
            QFile::remove(destinazione);
        }
        // With the modes of the data folder (a folder shared by a group gives its files to the group).
        os::CreaCartellaDati(QFileInfo(destinazione).absolutePath());
        if (!QFile::rename(file, destinazione)) QFile::copy(file, destinazione);
        os::ProteggiFileDati(destinazione);
    }
}

}  // namespace

void EstraiDocumenti(const QString& cartella, bool sovrascrivi) {
    const QString pacchetto =
        trova(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma), QStringLiteral("Corvane.ovl"));
    const QString temporanea = os::CartellaTemporanea();
    if (pacchetto.isEmpty() || cartella.isEmpty() || temporanea.isEmpty()) return;
    auto estrattore = com::Fabbrica::Crea<classlib::cUnzip>();
    if (!estrattore) return;  // without the class library the documents stay as they are
    classlib::cUnzip& unzip = *estrattore;
    unzip.setZipFile(pacchetto);
    unzip.setUseFolderNames(true);
    unzip.setOverwriteExisting(true);
    // Standard documents are texts of some kilobytes: a package beyond these holds no such thing.
    unzip.setDimensioneMassimaVoce(qint64(16) << 20);
    unzip.setDimensioneMassimaEstrazione(qint64(64) << 20);
    unzip.Directory();
    const long conta = unzip.FileCount();
    bool almenoUna = false;
    for (long i = 1; i <= conta; ++i) {
        QString nome = os::NormalizzaPercorso(unzip.FileDirectory(i));
        if (!nome.isEmpty() && !nome.endsWith(u'/')) nome += u'/';
        nome += unzip.FileName(i);
        // The entry's own name with its folders: only the standard documents, and never a
        // name that climbs out of the target folder.
        const bool documento = nome.left(13).toUpper() == QLatin1String("AREACONTABILE");
        const bool sicura = !nome.startsWith(u'/') && !nome.split(u'/').contains(QStringLiteral(".."));
        unzip.setFileSelected(i, documento && sicura);
        almenoUna = almenoUna || (documento && sicura);
    }
    // Unzip extracts every entry when none is selected: then there is nothing to extract.
    if (!almenoUna) return;
    // The folder "AREACONTABILE" of the package stands for the standard-documents folder:
    // the entries are unpacked in a private folder and its files moved into the documents
    // folder without it; an entry directly named "AREACONTABILE..." keeps its name.
    QTemporaryDir estrazione(temporanea + QStringLiteral("documenti-XXXXXX"));
    if (!estrazione.isValid()) return;
    const QString radice = estrazione.path() + u'/';
    unzip.setUnzipFolder(radice);
    unzip.Unzip();  // what could be unpacked is moved; the rest is left out
    for (const QString& voce :
         QDir(radice).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QFileInfo f(radice + voce);
        if (f.isDir())
            spostaFile(f.filePath(),
                       voce.compare(QLatin1String("AREACONTABILE"), Qt::CaseInsensitive) == 0
                           ? cartella
                           : cartella + voce + u'/',
                       sovrascrivi);
        else if ((sovrascrivi || !QFileInfo::exists(cartella + voce)) &&
                 QFile::rename(f.filePath(), cartella + voce))
            os::ProteggiFileDati(cartella + voce);
    }
}

// The year that was in line when the program last ended ("DittaInLineaEsercizio"), when it can
// name an archive of its own; empty otherwise.
static QString esercizioDellUscita() {
    QString anno;
    vb::IgnoraErrori("an unreadable year opens the start's default year", [&] {
        anno = RegistroProgramma::LeggiRegistro(QStringLiteral("DittaInLineaEsercizio")).testo().trimmed();
    });
    return CodiceCartellaValido(anno) ? anno : QString();
}

// The year to open in the company folder: the one asked for when its archive is there,
// else the latest year with an archive ("Esercizio" + year + ".mdb"); the one asked for when
// the company has none.
static QString ultimoEsercizio(const QString& cartellaDitta, const QString& chiesto) {
    if (os::EsisteFile(cartellaDitta + QStringLiteral("Esercizio") + chiesto + QStringLiteral(".mdb")))
        return chiesto;
    QString ultimo;
    for (const QString& nome : os::ElencoFile(cartellaDitta + QStringLiteral("Esercizio*.mdb"))) {
        const QString anno = nome.mid(9, nome.size() - 9 - 4);
        if (anno.size() == 4 && anno.toInt() > 0 && anno > ultimo) ultimo = anno;
    }
    return ultimo.isEmpty() ? chiesto : ultimo;
}

bool RegistraChiusura(bool nuovoValore) {
    const QString nome = QStringLiteral("ChiusuraRegolare");
    bool precedente = true;  // no flag yet: a regular end
    vb::IgnoraErrori("an unreadable flag counts as a regular end", [&] {
        const vb::Variante letto = RegistroProgramma::LeggiRegistro(nome);
        const QString testo = letto.testo().trimmed();
        if (!testo.isEmpty()) {
            try {
                precedente = letto.CBool();
            } catch (const vb::Errore&) {
                // A text that is no Boolean cannot vouch for a regular end.
                precedente = false;
            }
        }
    });
    vb::IgnoraErrori("a registry that cannot be written keeps the old flag", [&] {
        RegistroProgramma::ScriviRegistro(
            nome, vb::Variante(nuovoValore ? QStringLiteral("True") : QStringLiteral("False")));
    });
    return precedente;
}

void EsciProgramma() {
    ++g_profonditaUscita;
    vb::IgnoraErrori("the program ends whatever the company's closing meets",
                     [] { mDittaInLinea::ChiudiDitta(false); });
    ChiudiArchiviStudio();
    // The main window's closing enters here again: the windows are unloaded once.
    if (g_profonditaUscita == 1 && !g_uscita) {
        g_uscita = true;
        Ambiente().ScaricaFinestre();
    }
    g_uscita = true;
    RegistraChiusura(true);
    --g_profonditaUscita;
}

void AggiornaArchivioRiferimento(const QString& cartellaProgramma) {
    const QString sostituto = trova(cartellaProgramma, QStringLiteral("_Tabelle.mdb"));
    if (sostituto.isEmpty()) return;
    QString destinazione = trova(cartellaProgramma, QStringLiteral("Tabelle.mdb"));
    if (destinazione.isEmpty()) destinazione = cartellaProgramma + QStringLiteral("Tabelle.mdb");
    if (os::CopiaFile(sostituto, destinazione)) QFile::remove(sostituto);
}

void AggiornaDocumenti(const QString& cartellaProgramma) {
    const QString cartellaDocumenti = TabellaPercorsi::Voce(TabellaPercorsi::kDocumenti);
    const QString sostituto = trova(cartellaProgramma, QStringLiteral("_Corvane.ovl"));
    if (!sostituto.isEmpty()) {
        QString pacchetto = trova(cartellaProgramma, QStringLiteral("Corvane.ovl"));
        if (pacchetto.isEmpty()) pacchetto = cartellaProgramma + QStringLiteral("Corvane.ovl");
        if (os::CopiaFile(sostituto, pacchetto)) {
            QFile::remove(sostituto);
            EstraiDocumenti(cartellaDocumenti, false);
        }
    }
    // A folder that holds no document is filled again; its own empty folders (the standard
    // notes' "NI", made with the data folder) do not count as documents.
    if (!cartellaDocumenti.isEmpty() && !contieneFile(cartellaDocumenti))
        EstraiDocumenti(cartellaDocumenti, false);
}

EsitoAvvio Main(const QStringList& argomenti) {
    AmbienteAvvio& a = Ambiente();
    g_riga = AnalizzaRigaComando(argomenti);
    // 1. One instance. A second start writes nothing, not even the log of the running one.
    if (!a.IstanzaUnica()) return EsitoAvvio::AltraIstanza;
    // A line that is no hand-over from the accounting product starts as an empty one.
    if (g_riga.rifiutata && g_riga.log)
        mAggiornamento::ScriviLog(QStringLiteral("Riga di comando non riconosciuta, ignorata: ") +
                                  g_riga.testo);
    // Settings that cannot be read cannot keep the data folder either: said once, and the end,
    // instead of a first start asked again at every run.
    if (QString perche; !os::Registro().Leggibile(&perche)) {
        vb::MsgBox(
            perche + QStringLiteral("\nIl programma non può leggere né salvare le sue impostazioni (tra cui "
                                    "la cartella dei dati) e termina."),
            vb::vbCritical, vb::TitoloProgramma());
        return EsitoAvvio::SenzaArchivi;
    }
    const QString programma = os::CartellaProgramma();
    TabellaPercorsi::ImpostaCartellaProgramma(programma);
    // 2. Help.
    a.PreparaGuida(programma + QStringLiteral("Corvane.chm"));
    // 3. The shipped reference archive, keyed with the user's own password when there is one.
    AggiornaArchivioRiferimento(programma);
    const QString chiave = os::PasswordArchivi();
    if (!chiave.isEmpty() && chiave != os::PasswordArchiviPredefinita())
        for (const QString& spedito : {QStringLiteral("Tabelle.mdb"), QStringLiteral("Corvane.mdb")})
            if (const QString archivio = trova(programma, spedito); !archivio.isEmpty())
                qdGestioneTabelle::AllineaChiaveArchivioSpedito(archivio);
    preparaChiavi(programma, g_riga);
    // 4. The main window, disabled.
    a.CaricaFinestraPrincipale();
    a.ElaboraEventi();
    // Without the archive password no archive is opened or created (it would be in the
    // clear): the start ends here, saying why, before any folder or file is made.
    if (os::PasswordArchivi().isEmpty()) {
        vb::MsgBox(QStringLiteral("La password degli archivi non è impostata: senza password nessun archivio "
                                  "viene aperto o creato, perché i dati resterebbero in chiaro.\n"
                                  "Impostare il valore PasswordArchivi nel file delle impostazioni '%1' "
                                  "(oppure in '%2').\nIl programma termina.")
                       .arg(os::Registro::PercorsoPredefinito(),
                            os::CartellaCondivisa() + QStringLiteral("default-settings.conf")),
                   vb::vbCritical, vb::TitoloProgramma());
        EsciProgramma();
        return EsitoAvvio::SenzaArchivi;
    }
    // 5. The data folder, asked for on the first start.
    if (!LeggiPercorsiArchivi(QString())) return EsitoAvvio::SenzaArchivi;
    // 6. The documents package (after a restore stopped in its swaps is finished: a folder
    // found missing would be filled with the shipped documents).
    vb::IgnoraErrori("the standard documents are filled again when they cannot be put back",
                     [] { ripristiniRipresi() = RipresaLavori::RiprendiRipristini(); });
    AggiornaDocumenti(programma);
    // 7. An installed update.
    if (a.VerificaAggiornamento()) {
        EsciProgramma();
        return EsitoAvvio::Aggiornamento;
    }
    // 8. The status panel.
    mDittaInLinea::MostraDittaInLinea();
    // 9. Without a company from the accounting product: what's new and the splash.
    const bool daLirana = g_riga.daLirana;
    if (!daLirana) {
        const QString novita = trova(programma, QStringLiteral("CorvaneLASTUPGRADE.HTM"));
        if (!novita.isEmpty()) a.MostraNovita(novita);
        a.MostraInformazioni();
        a.ElaboraEventi();
    }
    // 10. The studio archives, and what an operation stopped by a kill left.
    ApriArchiviStudio();
    QStringList interrotte;
    riprendiLasciati(&interrotte);
    if (!interrotte.isEmpty())
        vb::MsgBox(interrotte.join(QStringLiteral("\n\n")), vb::vbExclamation, vb::TitoloProgramma());
    vb::IgnoraErrori("the start goes on without the support archive",
                     [] { mStruttureMDB::CreaArchivioSupporto(QStringLiteral("Supporto")); });
    vb::IgnoraErrori("the start goes on without the catalogue archive",
                     [] { mStruttureMDB::CreaArchivioCatalogo(QStringLiteral("Catalogo")); });
    // 11. The accounting product.
    const bool preparataDaLirana = daLirana && a.AvvioDaLirana(g_riga);
    // 12. The company of the last regular run.
    if (RegistraChiusura(false)) {
        ConfermaBilancioImportato = daLirana;
        // The stored code ("---"); one that could lead outside the companies folder puts no
        // company in line.
        QString codice = QStringLiteral("---");
        QString esercizio = daLirana ? g_riga.esercizio : QString();
        // The year in line at the last end, read before the company is put in line again (which
        // writes it).
        const QString esercizioUscita = daLirana ? QString() : esercizioDellUscita();
        try {
            mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
            if (!mDittaInLinea::CodiceDittaInLinea.isEmpty() && !esercizioUscita.isEmpty() &&
                os::EsisteFile(TabellaPercorsi::Voce(7) + QStringLiteral("Esercizio") + esercizioUscita +
                               QStringLiteral(".mdb")) &&
                esercizioUscita != esercizio) {
                QString stessoCodice = mDittaInLinea::CodiceDittaInLinea;
                esercizio = esercizioUscita;
                mDittaInLinea::ImpostaDittaInLinea(stessoCodice, esercizio);
            }
            // A year without its archive (a company begun with the current year): the
            // company's latest year is opened instead.
            if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
                const QString ultimo = ultimoEsercizio(TabellaPercorsi::Voce(7), esercizio);
                if (ultimo != esercizio) {
                    QString stessoCodice = mDittaInLinea::CodiceDittaInLinea;
                    esercizio = ultimo;
                    mDittaInLinea::ImpostaDittaInLinea(stessoCodice, esercizio);
                }
            }
            // Without messages, as the start opens it; but a company another workstation's work
            // replaces now (a restore, a deletion) is not left out in silence.
            if (!mDittaInLinea::ApriDitta(false) && !mDittaInLinea::RifiutoApertura().isEmpty())
                vb::MsgBox(mDittaInLinea::RifiutoApertura(), vb::vbExclamation, vb::TitoloProgramma());
        } catch (const vb::Errore&) {
            QString vuoto, vuotoAnno;
            mDittaInLinea::ImpostaDittaInLinea(vuoto, vuotoAnno);
        }
    }
    // 13. Commands may be given.
    a.AbilitaFinestraPrincipale();
    // The wait window's browser control starts once the start is over.
    a.PreparaAttesa();
    // 14. The balance window after a start from the accounting product.
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty() && preparataDaLirana)
        a.EseguiComando(QStringLiteral("GestioneBilancio"));
    return EsitoAvvio::Avviato;
}

}  // namespace MainModulo
