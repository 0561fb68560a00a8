#include "maintenance/copie/ArchivioCompresso.h"

#include "archive/NomiDiLavoro.h"

#include "archive/RegistroProgramma.h"
#include "archive/TabellaPercorsi.h"
#include "classlib/cInifile.h"
#include "maintenance/copie/frmElementiArchivio.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/File.h"
#include "platform/os/LavoroAvanti.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/DialogoFile.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/PassiPerProve.h"
#include "platform/zip/Zip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <limits>
#include <memory>

namespace {

const QString kSezioneArchivio = QStringLiteral("Archivio");
constexpr qsizetype kCommentoMassimo = 65535;  // what a zip comment can hold
// A description longer than a comment can hold (a studio of several hundred companies) is an
// entry of its own, which the comment names under this key; no item's entries include it.
const QString kVoceDescrizione = QStringLiteral("{DESCRIZIONE}");
const QString kChiaveVoceDescrizione = QStringLiteral("DescrizioneInVoce");
constexpr qint64 kDescrizioneMassima = qint64(16) << 20;
// What does not shrink is stored as it is: the archives (encrypted) and their copies, PDFs,
// pictures and files already compressed.
const QStringList kMemorizzati = {QStringLiteral(".mdb"),  QStringLiteral(".bak"),  QStringLiteral(".pdf"),
                                  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                  QStringLiteral(".gif"),  QStringLiteral(".tif"),  QStringLiteral(".tiff"),
                                  QStringLiteral(".zip"),  QStringLiteral(".qdb"),  QStringLiteral(".7z"),
                                  QStringLiteral(".rar"),  QStringLiteral(".gz"),   QStringLiteral(".docx"),
                                  QStringLiteral(".xlsx"), QStringLiteral(".odt"),  QStringLiteral(".ods")};

ArchivioCompresso::SceltaPacchetto& sceltaPacchetto() {
    static ArchivioCompresso::SceltaPacchetto s;
    return s;
}
ArchivioCompresso::SceltaElementi& sceltaElementi() {
    static ArchivioCompresso::SceltaElementi s;
    return s;
}

QString casuale() {
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

QString senzaBarraFinale(QString percorso) {
    while (percorso.size() > 1 && percorso.endsWith(u'/')) percorso.chop(1);
    return percorso;
}

QString sezioneElemento(int i) {
    return QStringLiteral("Elemento%1").arg(i + 1);
}

// The description travels as INI text: written and read by the class library's INI class
// through a private temporary file, so that the package's text follows the one INI format
// of the program.
class TestoIni {
  public:
    TestoIni() {
        QString errore;
        ini_ = com::Fabbrica::Crea<classlib::cInifile>(&errore);
        if (!ini_) throw vb::Errore(429, errore);
        const QString cartella = os::CartellaTemporanea(&errore);
        if (cartella.isEmpty()) throw vb::Errore(75, errore);
        percorso_ = cartella + QStringLiteral("ArchivioCompresso-") + casuale() + QStringLiteral(".ini");
        QFile::remove(percorso_);
        ini_->setPath(percorso_);
        ini_->setFileTemporaneo(true);
    }
    ~TestoIni() { QFile::remove(percorso_); }
    // The sections are written one after the other: each is kept in the file only while it is
    // written, so that a write reads a file of one section and the whole text costs as much as
    // its length (a file that holds everything would be read again at every write).
    void Scrivi(const QString& sezione, const QString& chiave, QString valore) {
        ini_->setTestoLetto(std::nullopt);
        if (sezione != sezione_) {
            finiti_ += nelFile();
            QFile::remove(percorso_);
            sezione_ = sezione;
        }
        ini_->setSection(sezione);
        ini_->setKey(chiave);
        ini_->setValue(valore);
        if (!ini_->Success())
            throw vb::Errore(75, QStringLiteral("Impossibile scrivere il file temporaneo '%1': %2.")
                                     .arg(percorso_, ini_->Causa()));
    }
    // A key of the text read (ImpostaContenuto), which the INI class holds read once with its
    // sections found by name: reading every key of a long description costs its length, and no
    // file is written or read for it.
    QString Leggi(const QString& sezione, const QString& chiave) {
        ini_->setSection(sezione);
        ini_->setKey(chiave);
        return ini_->Value();
    }
    QByteArray Contenuto() const { return finiti_ + nelFile(); }
    void ImpostaContenuto(const QByteArray& dati) {
        ini_->setTestoLetto(dati);
        sezione_ = QStringLiteral("\n");  // no one section is in the file
    }

  private:
    // The section in the file; none before the first write. A file there that cannot be read
    // stops the work with the system's cause: its section would be lost from the text.
    QByteArray nelFile() const {
        QFile f(percorso_);
        if (!f.exists()) return {};
        errno = 0;
        if (f.open(QIODevice::ReadOnly)) {
            QByteArray dati = f.readAll();
            if (f.error() == QFileDevice::NoError) return dati;
        }
        const int numero = errno;
        throw vb::Errore(
            75, QStringLiteral("Impossibile leggere il file temporaneo '%1': %2.")
                    .arg(percorso_, numero != 0 ? os::DescrizioneErroreSistema(numero) : f.errorString()));
    }

    std::unique_ptr<classlib::cInifile> ini_;
    QString percorso_;
    QString sezione_;    // the section in the file
    QByteArray finiti_;  // the text of the sections written before it
};

void scriviIntestazione(TestoIni& ini, const ArchivioCompresso::Descrizione& d) {
    ini.Scrivi(kSezioneArchivio, QStringLiteral("Applicazione"), d.Applicazione);
    ini.Scrivi(kSezioneArchivio, QStringLiteral("DescrizioneApplicazione"), d.DescrizioneApplicazione);
    ini.Scrivi(kSezioneArchivio, QStringLiteral("TitoloArchivio"), d.TitoloArchivio);
    ini.Scrivi(kSezioneArchivio, QStringLiteral("VersioneDati"), d.VersioneDati);
    ini.Scrivi(kSezioneArchivio, QStringLiteral("NoteArchivio"), d.NoteArchivio);
}

// The comment of a package whose description is the entry kVoceDescrizione: what the package
// is, for zip tools and the restore's first look, and where the rest is.
QByteArray scriviRimando(const ArchivioCompresso::Descrizione& d) {
    TestoIni ini;
    scriviIntestazione(ini, d);
    ini.Scrivi(kSezioneArchivio, kChiaveVoceDescrizione, kVoceDescrizione);
    return ini.Contenuto();
}

QByteArray scriviDescrizione(const ArchivioCompresso::Descrizione& d) {
    TestoIni ini;
    scriviIntestazione(ini, d);
    ini.Scrivi(kSezioneArchivio, QStringLiteral("Elementi"), QString::number(d.Elementi.size()));
    for (int i = 0; i < d.Elementi.size(); ++i) {
        const ArchivioCompresso::Elemento& e = d.Elementi[i];
        ini.Scrivi(sezioneElemento(i), QStringLiteral("Descrizione"), e.Descrizione);
        ini.Scrivi(sezioneElemento(i), QStringLiteral("Prefisso"), e.Prefisso);
        ini.Scrivi(sezioneElemento(i), QStringLiteral("Modello"), e.Modello);
        ini.Scrivi(sezioneElemento(i), QStringLiteral("Codice"), e.Codice);
        ini.Scrivi(sezioneElemento(i), QStringLiteral("Voci"), QString::number(e.Voci.size()));
    }
    return ini.Contenuto();
}

// The description read back; the entries' names are not in it (only how many each item
// has), so Voci is left empty with its count in *conteggi. The number of items is the one
// the text declares, but never more than the item sections it really holds: *dichiarati
// receives the declared one.
ArchivioCompresso::Descrizione leggiDescrizione(const QByteArray& testo, QList<int>* conteggi,
                                                qint64* dichiarati) {
    TestoIni ini;
    ini.ImpostaContenuto(testo);
    ArchivioCompresso::Descrizione d;
    d.Applicazione = ini.Leggi(kSezioneArchivio, QStringLiteral("Applicazione"));
    d.DescrizioneApplicazione = ini.Leggi(kSezioneArchivio, QStringLiteral("DescrizioneApplicazione"));
    d.TitoloArchivio = ini.Leggi(kSezioneArchivio, QStringLiteral("TitoloArchivio"));
    d.VersioneDati = ini.Leggi(kSezioneArchivio, QStringLiteral("VersioneDati"));
    d.NoteArchivio = ini.Leggi(kSezioneArchivio, QStringLiteral("NoteArchivio"));
    bool ok = false;
    *dichiarati = ini.Leggi(kSezioneArchivio, QStringLiteral("Elementi")).toLongLong(&ok);
    const qint64 sezioni = testo.toLower().count("[elemento");
    const int n = ok ? int(std::min(*dichiarati, sezioni)) : 0;
    for (int i = 0; i < n; ++i) {
        ArchivioCompresso::Elemento e;
        e.Descrizione = ini.Leggi(sezioneElemento(i), QStringLiteral("Descrizione"));
        e.Prefisso = ini.Leggi(sezioneElemento(i), QStringLiteral("Prefisso"));
        e.Modello = ini.Leggi(sezioneElemento(i), QStringLiteral("Modello"));
        e.Codice = ini.Leggi(sezioneElemento(i), QStringLiteral("Codice"));
        if (e.Modello.isEmpty()) e.Modello = e.Prefisso + u'*';
        d.Elementi.append(e);
        conteggi->append(ini.Leggi(sezioneElemento(i), QStringLiteral("Voci")).toInt());
    }
    return d;
}

// The marker names that say an item is already in the data folder: its prefix, and for a
// company the prefix with the company's own code in its last braces; a marker counts for every
// name it begins with (in any case). marcatori: every beginning of every marker, case-folded,
// so that an item costs its names' lookups, not a pass over the markers.
bool presente(const ArchivioCompresso::Elemento& e, const QSet<QString>& marcatori) {
    QStringList nomi{e.Prefisso};
    const int graffa = e.Prefisso.lastIndexOf(u'{');
    if (!e.Codice.isEmpty() && graffa >= 0) nomi << e.Prefisso.left(graffa) + u'{' + e.Codice + u'}';
    for (const QString& n : nomi)
        if (!n.isEmpty() && marcatori.contains(n.toCaseFolded())) return true;
    return false;
}

QSet<QString> iniziDeiMarcatori(const QStringList& marcatori) {
    QSet<QString> inizi;
    for (const QString& m : marcatori) {
        const QString piegato = m.toCaseFolded();
        for (qsizetype l = 1; l <= piegato.size(); ++l) inizi.insert(piegato.left(l));
    }
    return inizi;
}

// The file of a description written as an entry: kVoceDescrizione in a folder of its own,
// removed with the object.
class DescrizioneInVoce {
  public:
    ~DescrizioneInVoce() {
        if (!cartella_.isEmpty()) QDir(cartella_).removeRecursively();
    }
    bool Scrivi(const QByteArray& testo, QString* errore) {
        const QString temporanea = os::CartellaTemporanea(errore);
        if (temporanea.isEmpty()) return false;
        cartella_ = temporanea + QStringLiteral("ArchivioCompresso-") + casuale();
        QFile f(File());
        errno = 0;
        if (!QDir().mkdir(cartella_) || !f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            f.write(testo) != testo.size() || !f.flush()) {
            const int numero = errno;
            *errore = QStringLiteral("Impossibile scrivere il file temporaneo '%1': %2.")
                          .arg(File(), numero != 0 ? os::DescrizioneErroreSistema(numero) : f.errorString());
            return false;
        }
        return true;
    }
    QString File() const { return cartella_ + u'/' + kVoceDescrizione; }

  private:
    QString cartella_;
};

// Why no package can be written into dove under the name applicazione; empty when it can.
QString destinazioneNonValida(const QString& dove, const QString& applicazione) {
    if (dove.isEmpty() || QDir::isRelativePath(dove))
        return QStringLiteral("La cartella di destinazione '%1' non è un percorso completo.").arg(dove);
    if (!QFileInfo(dove).isDir())
        return QStringLiteral("La cartella di destinazione '%1' non esiste.").arg(dove);
    if (!ArchivioCompresso::NomeVoceValido(applicazione))
        return QStringLiteral("Nome della copia non valido: '%1'.").arg(applicazione);
    return {};
}

// An item's prefix: its pattern's part before the first wildcard.
QString prefissoDelModello(const QString& modello) {
    const qsizetype asterisco = modello.indexOf(u'*'), domanda = modello.indexOf(u'?');
    return modello.left(
        std::min(asterisco < 0 ? modello.size() : asterisco, domanda < 0 ? modello.size() : domanda));
}

// The files of the items, one entry per name: a file two items match belongs to the first,
// and each item keeps only its own. The message of a name no package can hold, else empty.
QString fileDegliElementi(QList<ArchivioCompresso::Elemento>& elementi, QList<zipx::NuovaVoce>* file,
                          QSet<QString>* nomi) {
    for (ArchivioCompresso::Elemento& e : elementi) {
        QStringList voci;
        QList<zipx::NuovaVoce> sorgenti;
        for (int i = 0; i < e.Voci.size(); ++i) {
            if (!ArchivioCompresso::NomeVoceValido(e.Voci[i]))
                return QStringLiteral("Nome di file non ammesso nella copia: '%1'.")
                    .arg(e.Sorgenti.value(i).percorso.isEmpty() ? e.Voci[i] : e.Sorgenti.value(i).percorso);
            if (nomi->contains(e.Voci[i])) continue;
            nomi->insert(e.Voci[i]);
            voci << e.Voci[i];
            sorgenti << e.Sorgenti[i];
        }
        e.Voci = voci;
        e.Sorgenti = sorgenti;
        *file << sorgenti;
    }
    return {};
}

// The package's comment: its description, or, when the description is longer than a comment
// can hold, the pointer to the entry that holds it (written through inVoce, which waits in a
// folder of its own in the temporary folder, first of file). False with *errore on failure.
bool commentoDelPacchetto(const ArchivioCompresso::Descrizione& d, const QSet<QString>& nomi,
                          const QString& finale, DescrizioneInVoce& inVoce, QList<zipx::NuovaVoce>& file,
                          QByteArray* commento, QString* errore) {
    try {
        *commento = scriviDescrizione(d);
        if (commento->size() <= kCommentoMassimo) return true;
        if (nomi.contains(kVoceDescrizione)) {
            *errore = QStringLiteral("Nome di file riservato nella copia '%1': '%2'.")
                          .arg(finale, kVoceDescrizione);
            return false;
        }
        if (!inVoce.Scrivi(*commento, errore)) return false;
        file.prepend({kVoceDescrizione, inVoce.File(), {}, {}, {}});
        *commento = scriviRimando(d);
        return true;
    } catch (const vb::Errore& e) {
        *errore = e.Description();
        return false;
    }
}

// What a backup stopped by a kill left under a name of its own beside the package, or under the
// zip library's own temporary name beside that (never a package: the restore chooses only whole
// names), goes once an hour old, as another backup may be writing it now; then the marks of
// backups that are gone, once what they named has gone (the staging folders before, their
// packages now).
void togliLasciati(const QString& dove, const QString& finale) {
    const QString pacchetto = QFileInfo(finale).absoluteFilePath();
    for (const QFileInfo& f : QDir(dove).entryInfoList(QDir::Files | QDir::Hidden)) {
        NomiDiLavoro::LavoroCopia tipo{};
        if (NomiDiLavoro::PacchettoDi(f.absoluteFilePath(), &tipo) == pacchetto &&
            tipo == NomiDiLavoro::LavoroCopia::Pacchetto && ArchivioCompresso::LasciatoDaRimuovere(f))
            QFile::remove(f.filePath());
    }
    os::Lasciati(finale).TogliSegniFiniti();
}

// How the package's entries are written: the studio's files, which unzip gives the modes the
// data folder gives; the progress told through avanzamento, when given.
zipx::OpzioniCreazione opzioniPacchetto(const QString& dove, const QByteArray& commento,
                                        const std::function<bool(int)>& avanzamento) {
    zipx::OpzioniCreazione o;
    o.cartellaBase = dove;
    o.letterali = true;
    o.nomiConCartelle = false;
    o.nascosti = true;
    o.silenzioso = true;
    o.memorizzati = kMemorizzati;
    o.commento = commento;
    if (const QString dati = TabellaPercorsi::Voce(TabellaPercorsi::kDati); !dati.isEmpty())
        o.modo = int(os::PermessiPer(dati).file);
    if (avanzamento)
        o.avanzamento = [avanzamento](double frazione) { return avanzamento(int(frazione * 100)); };
    return o;
}

// The package going to disk may take long on a slow one (a USB stick): meanwhile the window
// keeps answering, and a stop asked for then (*fermato) still stops it once the disk is done.
// 0, or the system's cause, which the worker gives back (its own errno would keep it from
// this thread).
int suDisco(const QString& provvisorio, const std::function<bool(int)>& avanzamento, bool* fermato) {
    os::LavoroAvanti sincronizzazione(os::LavoroAvanti::Genere::Attesa, 1);
    const std::shared_future<int> fatto = sincronizzazione.Avvia([&provvisorio] {
        errno = 0;
        return os::Sincronizza(provvisorio) ? 0 : (errno != 0 ? errno : EIO);
    });
    while (fatto.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (avanzamento && !avanzamento(100)) *fermato = true;
    return fatto.get();
}

QString annullata(const QString& finale) {
    return QStringLiteral("Scrittura della copia di sicurezza '%1' annullata: la copia non è stata scritta.")
        .arg(finale);
}

}  // namespace

void ArchivioCompresso::ImpostaSceltaPacchetto(SceltaPacchetto scelta) {
    sceltaPacchetto() = std::move(scelta);
}
void ArchivioCompresso::ImpostaSceltaElementi(SceltaElementi scelta) {
    sceltaElementi() = std::move(scelta);
}

void ArchivioCompresso::Prepara(long valore) {
    (void)valore;  // always 0: a fresh start for the object's one action
    esito_ = Esito::Nessuno;
    errore_.clear();
}

bool ArchivioCompresso::NomeVoceValido(const QString& nome) {
    return !nome.isEmpty() && nome != QLatin1String(".") && nome != QLatin1String("..") &&
           !nome.contains(u'/') && !nome.contains(u'\\') && !ConCaratteriDiControllo(nome);
}

bool ArchivioCompresso::ConCaratteriDiControllo(const QString& nome) {
    return std::any_of(nome.begin(), nome.end(), [](QChar c) {
        const char16_t u = c.unicode();
        return u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0);
    });
}

bool ArchivioCompresso::LasciatoDaRimuovere(const QFileInfo& lasciato) {
    // The package the leftover was being made for.
    const QString pacchetto = NomiDiLavoro::PacchettoDi(lasciato.absoluteFilePath());
    if (pacchetto.isEmpty()) return false;
    return os::Lasciati(pacchetto).DaRimuovere(lasciato.absoluteFilePath());
}

bool ArchivioCompresso::fallisci(Esito esito, const QString& testo) {
    esito_ = esito;
    errore_ = testo;
    return false;
}

bool ArchivioCompresso::scarta(const QString& provvisorio, Esito esito, const QString& testo) {
    QFile::remove(provvisorio);
    return fallisci(esito, testo);
}

QString ArchivioCompresso::cartella() const {
    return senzaBarraFinale(os::NormalizzaPercorso(cartellaLavoro_.trimmed()));
}

QString ArchivioCompresso::PercorsoPacchetto() const {
    return cartella() + u'/' + descrizione_.Applicazione + QStringLiteral(".QDB");
}

bool ArchivioCompresso::AggiungiFile(const QString& modello, const QString& descrizione,
                                     const QString& codice) {
    const QString m = os::NormalizzaPercorso(modello);
    const int barra = m.lastIndexOf(u'/');
    const QString nome = m.mid(barra + 1);
    const QString cartellaFile = os::PercorsoReale(m.left(barra + 1));
    if (barra < 0 || cartellaFile.isEmpty() || !QFileInfo(cartellaFile).isDir())
        return fallisci(Esito::Fallito, QStringLiteral("La cartella dei file '%1' non esiste.").arg(modello));
    Elemento e;
    e.Descrizione = descrizione;
    e.Modello = nome;
    e.Prefisso = prefissoDelModello(nome);
    e.Codice = codice;
    for (const QString& f : os::ElencoFile(m, os::attrNormale)) {
        e.Voci << f;
        e.Sorgenti.append({f, cartellaFile + f, {}, {}, {}});
    }
    descrizione_.Elementi.append(e);
    return true;
}

bool ArchivioCompresso::AggiungiVoci(const QString& modello, const QString& descrizione,
                                     const QString& codice, const QList<zipx::NuovaVoce>& voci) {
    Elemento e;
    e.Descrizione = descrizione;
    e.Modello = modello;
    e.Prefisso = prefissoDelModello(modello);
    e.Codice = codice;
    for (const zipx::NuovaVoce& v : voci) {
        if (!os::CorrispondeModello(v.nome, modello))
            return fallisci(
                Esito::Fallito,
                QStringLiteral("Il file '%1' non appartiene all'elemento '%2'.").arg(v.nome, descrizione));
        e.Voci << v.nome;
        e.Sorgenti << v;
    }
    descrizione_.Elementi.append(e);
    return true;
}

bool ArchivioCompresso::scriviEdRileggi(const QString& provvisorio, const QString& finale,
                                        const QList<zipx::NuovaVoce>& file, const QByteArray& commento) {
    const zipx::EsitoCreazione creata =
        zipx::CreaDaVoci(provvisorio, file, opzioniPacchetto(cartella(), commento, avanzamento_));
    if (creata.codice == zipx::kAnnullato) return scarta(provvisorio, Esito::Annullato, annullata(finale));
    if (creata.codice != zipx::kOk) {
        QString causa =
            creata.erroreSistema ? os::DescrizioneErroreSistema(creata.erroreSistema) : creata.errore;
        // A full disk is named with its figures, against what the entries hold.
        if (creata.erroreSistema == ENOSPC || creata.erroreSistema == EDQUOT) {
            qint64 servono = 0;
            for (const zipx::NuovaVoce& v : file)
                servono += v.dati ? v.dati->size() : QFileInfo(v.percorso).size();
            if (const QString spazio = os::CausaSpazio(cartella() + u'/', servono); !spazio.isEmpty())
                causa = spazio;
        }
        while (causa.endsWith(u'.')) causa.chop(1);
        return scarta(
            provvisorio, Esito::Fallito,
            QStringLiteral("Impossibile scrivere la copia di sicurezza '%1': %2.").arg(finale, causa));
    }
    // Read back, its index once: every file an entry, the description as written.
    const zipx::Lettore riletto(provvisorio);
    if (creata.aggiunti.size() != file.size() || !riletto.Aperto() || riletto.Voci().size() != file.size() ||
        riletto.Commento() != commento)
        return scarta(
            provvisorio, Esito::Fallito,
            QStringLiteral("La copia di sicurezza '%1' non è stata scritta per intero.").arg(finale));
    return true;
}

bool ArchivioCompresso::CreaArchivio() {
    esito_ = Esito::Nessuno;
    errore_.clear();
    const QString dove = cartella();
    const QString finale = PercorsoPacchetto();
    if (const QString e = destinazioneNonValida(dove, descrizione_.Applicazione); !e.isEmpty())
        return fallisci(Esito::Fallito, e);
    QList<zipx::NuovaVoce> file;
    QSet<QString> nomi;
    if (const QString e = fileDegliElementi(descrizione_.Elementi, &file, &nomi); !e.isEmpty())
        return fallisci(Esito::Fallito, e);
    if (file.isEmpty())
        return fallisci(Esito::Fallito,
                        QStringLiteral("Nessun file da inserire nella copia '%1'.").arg(finale));
    DescrizioneInVoce inVoce;
    QByteArray commento;
    QString errore;
    if (!commentoDelPacchetto(descrizione_, nomi, finale, inVoce, file, &commento, &errore))
        return fallisci(Esito::Fallito, errore);

    // Written under a name of its own, read back, on disk, and only then in the place of the
    // previous package.
    togliLasciati(dove, finale);
    const QString provvisorio = NomiDiLavoro::NomeLavoroCopia(finale, NomiDiLavoro::LavoroCopia::Pacchetto);
    // Named in the mark of the backup's work before it is made (see LasciatoDaRimuovere).
    os::Lavoro lavoro(finale);
    if (!lavoro.Messo() || !lavoro.Annota(provvisorio))
        return fallisci(
            Esito::Fallito,
            QStringLiteral("Impossibile scrivere nella cartella '%1': %2.").arg(dove, lavoro.Errore()));
    if (!scriviEdRileggi(provvisorio, finale, file, commento)) return false;
    // Every company's data: for the owner only, or the working group of a shared folder.
    os::ProteggiFileDati(provvisorio);
    bool fermato = false;
    if (const int numero = suDisco(provvisorio, avanzamento_, &fermato); numero != 0)
        return scarta(provvisorio, Esito::Fallito,
                      QStringLiteral("Impossibile scrivere su disco la copia di sicurezza '%1': %2.")
                          .arg(finale, os::DescrizioneErroreSistema(numero)));
    if (fermato || (avanzamento_ && !avanzamento_(100)))
        return scarta(provvisorio, Esito::Annullato, annullata(finale));
    vb::PassoPerProve(QStringLiteral("pacchetto al suo posto"));
    if (std::rename(QFile::encodeName(provvisorio).constData(), QFile::encodeName(finale).constData()) != 0)
        return scarta(provvisorio, Esito::Fallito,
                      QStringLiteral("Impossibile sostituire la copia di sicurezza '%1': %2.")
                          .arg(finale, os::DescrizioneErroreSistema(errno)));
    os::Sincronizza(dove);
    esito_ = Esito::Scritto;
    return true;
}

namespace {

// A text that can be the description: INI text, not empty.
QString controllaTestoDescrizione(const QByteArray& testo, const QString& pacchetto,
                                  const QString& applicazione) {
    if (testo.trimmed().isEmpty())
        return QStringLiteral(
                   "Il file '%1' non contiene la descrizione del suo contenuto: non è una copia di "
                   "sicurezza di %2, o la descrizione è andata persa.")
            .arg(pacchetto, applicazione);
    if (std::any_of(testo.begin(), testo.end(),
                    [](char c) { return uchar(c) < 0x20 && c != '\r' && c != '\n' && c != '\t'; }))
        return QStringLiteral(
                   "La copia di sicurezza '%1' è danneggiata: la descrizione del suo contenuto non "
                   "è un testo leggibile.")
            .arg(pacchetto);
    return {};
}

// The items whose pattern an entry may match, found by the pattern's start before its first
// wildcard (a name matches only patterns it begins with): telling the entries of a studio
// their items costs the entries, not the entries times the items. A pattern that takes every
// name after its start ("{DITTA}{0001}*.*", what the backup writes) is matched by the start
// alone: an entry costs the folding of its beginning and a lookup for each length of start.
class ElementiPerInizio {
  public:
    explicit ElementiPerInizio(const QList<ArchivioCompresso::Elemento>& elementi) : elementi_(elementi) {
        for (int i = 0; i < elementi.size(); ++i) {
            const QString modello = elementi[i].Modello.toCaseFolded();
            const QString inizio = os::InizioModello(modello);
            perInizio_[inizio] << i;
            if (!lunghezze_.contains(inizio.size())) lunghezze_ << inizio.size();
            lunghezzaMassima_ = std::max(lunghezzaMassima_, inizio.size());
            // What follows the start, the ".*" of "any extension" set aside: nothing but stars
            // takes every name.
            const QString resto =
                (modello.endsWith(QLatin1String(".*")) ? modello.chopped(2) : modello).mid(inizio.size());
            ogniNome_ << (!resto.isEmpty() &&
                          std::all_of(resto.begin(), resto.end(), [](QChar c) { return c == u'*'; }));
        }
    }
    // The first item whose pattern the name matches, or -1.
    int Di(const QString& nome) const {
        const QString piegato = inizioPiegato(nome);
        int primo = -1;
        for (const qsizetype l : lunghezze_) {
            if (l > piegato.size()) continue;
            const auto candidati = perInizio_.constFind(QString::fromRawData(piegato.constData(), l));
            if (candidati == perInizio_.cend()) continue;
            for (const int i : *candidati) {
                if (primo >= 0 && i >= primo) break;
                if (ogniNome_[i] || os::CorrispondeModello(nome, elementi_[i].Modello)) primo = i;
            }
        }
        return primo;
    }

  private:
    // The name's beginning as long as the longest start, folded: a letter of ASCII by itself
    // (the names of a backup), anything else by the folding of the whole name.
    QString inizioPiegato(const QString& nome) const {
        QString r = nome.left(lunghezzaMassima_);
        for (QChar& c : r) {
            const char16_t u = c.unicode();
            if (u >= 0x80) return nome.toCaseFolded().left(lunghezzaMassima_);
            if (u >= u'A' && u <= u'Z') c = QChar(char16_t(u + (u'a' - u'A')));
        }
        return r;
    }

    const QList<ArchivioCompresso::Elemento>& elementi_;
    qsizetype lunghezzaMassima_ = 0;
    QHash<QString, QList<int>> perInizio_;  // each list in the items' order
    QList<qsizetype> lunghezze_;
    QList<bool> ogniNome_;
};

// A package of ours is bounded by what it declares, not by caps a backup does not share: a
// large attachment (a scanned PDF) or a file that shrinks far (a long text) comes back as it
// went. The run may give no more than the declared sizes (the check while unpacking refuses an
// entry that inflates beyond its size), which the caller has weighed against the free space.
void limitiDelPacchetto(const QList<zipx::Voce>& voci, zipx::OpzioniEstrazione* o) {
    qint64 totale = 0;
    for (const zipx::Voce& v : voci)
        totale = v.dimensione > std::numeric_limits<qint64>::max() - totale
                     ? std::numeric_limits<qint64>::max()
                     : totale + v.dimensione;
    o->limiteTotale = o->limiteVoce = totale;
    o->rapportoMassimo = 0;
    o->margineSpazio = 0;
}

// What the package says of itself and the entries of each item, from its comment (or the
// entry the comment names) and its listing, without reading the entries' data: false with the
// reason in errore. The package is opened once into *lettore, its index read once; *voci
// receives every entry of the package, and *posizioni (when given) where each item's entries are
// in *voci, in the order of its Voci.
bool leggiPacchetto(const QString& pacchetto, const QString& applicazione, ArchivioCompresso::Descrizione* d,
                    std::optional<zipx::Lettore>* lettore, QList<zipx::Voce>* voci, QString* errore,
                    QList<QList<qsizetype>>* posizioni = nullptr) {
    auto rifiuta = [&](const QString& testo) {
        if (errore) *errore = testo;
        return false;
    };
    if (!QFileInfo(pacchetto).isFile())
        return rifiuta(QStringLiteral("Il file '%1' non esiste.").arg(pacchetto));
    if (QFileInfo(pacchetto).size() == 0)
        return rifiuta(
            QStringLiteral("Il file '%1' è vuoto (0 byte): non è una copia di sicurezza.").arg(pacchetto));
    const zipx::Lettore& l = lettore->emplace(pacchetto);
    if (!l.Aperto()) {
        QString causa = l.Causa();
        if (causa.isEmpty()) causa = QStringLiteral("è danneggiato o incompleto");
        return rifiuta(
            QStringLiteral("Il file '%1' non è una copia di sicurezza leggibile: %2.").arg(pacchetto, causa));
    }
    *voci = l.Voci();
    std::optional<QByteArray> commento = l.Commento();
    // The description is INI text: without it, or as bytes that are no text, nothing says what
    // the package holds.
    if (const QString guasto = controllaTestoDescrizione(*commento, pacchetto, applicazione);
        !guasto.isEmpty())
        return rifiuta(guasto);
    QList<int> conteggi;
    qint64 dichiarati = 0;
    QString inVoce;
    try {
        TestoIni ini;
        ini.ImpostaContenuto(*commento);
        inVoce = ini.Leggi(kSezioneArchivio, kChiaveVoceDescrizione);
        // A long description is the entry the comment names, read whole against its CRC.
        if (!inVoce.isEmpty()) {
            const auto voce = std::find_if(voci->cbegin(), voci->cend(),
                                           [&](const zipx::Voce& v) { return v.nome == inVoce; });
            std::optional<QByteArray> testo;
            if (inVoce == kVoceDescrizione && voce != voci->cend() && voce->dimensione <= kDescrizioneMassima)
                testo = l.LeggiVoce(inVoce);
            if (!testo)
                return rifiuta(
                    QStringLiteral("La copia di sicurezza '%1' è danneggiata: manca la descrizione "
                                   "del suo contenuto ('%2'), o non è leggibile.")
                        .arg(pacchetto, inVoce));
            if (const QString guasto = controllaTestoDescrizione(*testo, pacchetto, applicazione);
                !guasto.isEmpty())
                return rifiuta(guasto);
            commento = testo;
        }
        *d = leggiDescrizione(*commento, &conteggi, &dichiarati);
    } catch (const vb::Errore& e) {
        return rifiuta(e.Description());
    }
    if (dichiarati != d->Elementi.size())
        return rifiuta(QStringLiteral("La descrizione della copia di sicurezza '%1' è danneggiata: indica %2 "
                                      "elementi, ma ne descrive %3.")
                           .arg(pacchetto)
                           .arg(dichiarati)
                           .arg(d->Elementi.size()));
    if (d->Applicazione.isEmpty() || d->Applicazione.compare(applicazione, Qt::CaseInsensitive) != 0)
        return rifiuta(
            QStringLiteral("Il file '%1' non è una copia di sicurezza di %2.").arg(pacchetto, applicazione));

    // Every entry one plain name, given once, and each in the item it was written for.
    QSet<QString> visti;
    visti.reserve(voci->size());
    const ElementiPerInizio elementi(d->Elementi);
    if (posizioni) *posizioni = QList<QList<qsizetype>>(d->Elementi.size());
    for (qsizetype p = 0; p < voci->size(); ++p) {
        const zipx::Voce& v = voci->at(p);
        if (ArchivioCompresso::ConCaratteriDiControllo(v.nome)) {
            QString mostrato = v.nome;
            for (QChar& c : mostrato)
                if (ArchivioCompresso::ConCaratteriDiControllo(c)) c = u'?';
            return rifiuta(
                QStringLiteral("La copia di sicurezza '%1' contiene un nome di file con caratteri di "
                               "controllo (a capo, ESC...), non ammesso: '%2'.")
                    .arg(pacchetto, mostrato));
        }
        if (!ArchivioCompresso::NomeVoceValido(v.nome) || v.cartella || v.collegamento)
            return rifiuta(
                QStringLiteral("La copia di sicurezza '%1' contiene un nome di file non ammesso: '%2'.")
                    .arg(pacchetto, v.nome));
        if (visti.contains(v.nome))
            return rifiuta(QStringLiteral("La copia di sicurezza '%1' contiene due volte il file '%2': è "
                                          "danneggiata o non è stata scritta da %3.")
                               .arg(pacchetto, v.nome, applicazione));
        visti.insert(v.nome);
        if (!inVoce.isEmpty() && v.nome == inVoce) continue;
        const int i = elementi.Di(v.nome);
        if (i < 0)
            return rifiuta(QStringLiteral("La copia di sicurezza '%1' contiene un file che non appartiene a "
                                          "nessuno dei suoi elementi: '%2'.")
                               .arg(pacchetto, v.nome));
        d->Elementi[i].Voci << v.nome;
        if (posizioni) (*posizioni)[i] << p;
    }
    for (int i = 0; i < d->Elementi.size(); ++i)
        if (d->Elementi[i].Voci.size() != conteggi.value(i))
            return rifiuta(
                QStringLiteral("La copia di sicurezza '%1' è incompleta: all'elemento '%2' mancano dei file.")
                    .arg(pacchetto, d->Elementi[i].Descrizione));
    return true;
}

}  // namespace

bool ArchivioCompresso::Verifica(const QString& pacchetto, const QString& applicazione,
                                 Descrizione* descrizione, QString* errore) {
    Descrizione d;
    QList<zipx::Voce> voci;
    std::optional<zipx::Lettore> lettore;
    if (!leggiPacchetto(pacchetto, applicazione, &d, &lettore, &voci, errore)) return false;
    // Every byte read back against its CRC.
    zipx::OpzioniEstrazione prova;
    prova.soloVerifica = true;
    limitiDelPacchetto(voci, &prova);
    const zipx::EsitoEstrazione letta = lettore->Estrai(QString(), prova);
    if (letta.codice != zipx::kOk || letta.scritti.size() != voci.size()) {
        if (errore)
            *errore = QStringLiteral("La copia di sicurezza '%1' non può essere ripristinata: %2.")
                          .arg(pacchetto,
                               letta.errore.isEmpty() ? QStringLiteral("dati non leggibili") : letta.errore);
        return false;
    }
    if (descrizione) *descrizione = d;
    return true;
}

bool ArchivioCompresso::EstraiArchivio() {
    esito_ = Esito::Nessuno;
    errore_.clear();
    QString iniziale;
    vb::IgnoraErrori("without a remembered destination the chooser starts in the home folder", [&] {
        iniziale = RegistroProgramma::LeggiRegistro(QStringLiteral("Backup")).testo().trimmed();
    });
    if (iniziale.isEmpty() || !QFileInfo(os::NormalizzaPercorso(iniziale)).isDir())
        iniziale = os::CartellaHome();
    const QString scelto =
        sceltaPacchetto()
            ? sceltaPacchetto()(finestraPadre_, iniziale)
            : vb::ScegliFileDaAprire(finestraPadre_,
                                     QStringLiteral("Selezionare la copia di sicurezza da ripristinare"),
                                     iniziale, QStringLiteral("Copie di sicurezza (*.QDB *.qdb)"));
    if (scelto.isEmpty()) {
        esito_ = Esito::Annullato;
        return false;
    }
    const Esito e = EstraiDa(scelto, [this](QList<Elemento>& elementi) {
        Descrizione d = descrizione_;
        if (sceltaElementi()) return sceltaElementi()(finestraPadre_, d, elementi);
        frmElementiArchivio dialogo(d, elementi, finestraPadre_);
        return dialogo.exec() == QDialog::Accepted && dialogo.Scelta(elementi);
    });
    return e == Esito::Estratto;
}

ArchivioCompresso::Esito ArchivioCompresso::EstraiDa(const QString& scelto,
                                                     const std::function<bool(QList<Elemento>&)>& scelta) {
    esito_ = Esito::Nessuno;
    errore_.clear();
    pacchetto_ = os::NormalizzaPercorso(scelto);
    const QString dove = cartella();
    if (dove.isEmpty() || !QFileInfo(dove).isDir()) {
        fallisci(Esito::Fallito, QStringLiteral("La cartella di lavoro '%1' non esiste.").arg(dove));
        return esito_;
    }
    Descrizione letta;
    QString errore;
    const QString applicazione =
        descrizione_.Applicazione.isEmpty() ? QStringLiteral("Corvane") : descrizione_.Applicazione;
    // The description and the listing are checked before the choice; the bytes of the entries
    // chosen are checked against their CRC as they are unpacked, and a damaged one refuses the
    // whole run as the check would (an item not chosen is never read).
    QList<zipx::Voce> voci;
    QList<QList<qsizetype>> posizioni;
    std::optional<zipx::Lettore> lettore;
    if (!leggiPacchetto(pacchetto_, applicazione, &letta, &lettore, &voci, &errore, &posizioni)) {
        fallisci(Esito::Rifiutato, errore);
        return esito_;
    }

    // The items the data folder already holds: those named to the object, and those with a
    // marker (an empty file) in the folder.
    QStringList marcatori = presenti_;
    for (const QString& f : os::ElencoFile(dove + QStringLiteral("/*"), os::attrNascosto))
        if (QFileInfo(dove + u'/' + f).size() == 0) marcatori << f;
    const QSet<QString> inizi = iniziDeiMarcatori(marcatori);
    for (Elemento& e : letta.Elementi) e.Presente = presente(e, inizi);
    const QString versione = descrizione_.VersioneDati;
    descrizione_ = letta;
    descrizione_.VersioneDati = letta.VersioneDati.isEmpty() ? versione : letta.VersioneDati;

    QList<Elemento> elementi = descrizione_.Elementi;
    if (!scelta(elementi)) {
        esito_ = Esito::Annullato;
        return esito_;
    }
    // The chosen items' entries, found where the listing has them: the other items' entries are
    // not looked at again.
    QList<zipx::Voce> scelte;
    for (int i = 0; i < descrizione_.Elementi.size() && i < elementi.size(); ++i) {
        descrizione_.Elementi[i].Scelto = elementi[i].Scelto;
        if (elementi[i].Scelto)
            for (const qsizetype p : posizioni.value(i)) scelte << voci[p];
    }
    if (scelte.isEmpty()) {
        esito_ = Esito::Annullato;
        return esito_;
    }

    // What the chosen entries take on the disk, each its declared size in whole blocks, and the
    // margin the program leaves on every disk it fills, for the other workstations and the
    // archives' own growth.
    QList<qint64> dimensioni;
    for (const zipx::Voce& v : scelte) dimensioni << v.dimensione;
    const qint64 necessari = os::SpazioPerFile(dove, dimensioni);
    if (const QString manca = os::SpazioMancante(dove, necessari, QStringLiteral("da estrarre"));
        !manca.isEmpty()) {
        fallisci(
            Esito::Fallito,
            QStringLiteral("Spazio su disco insufficiente per estrarre la copia di sicurezza '%1' in '%2': "
                           "%3.")
                .arg(pacchetto_, dove, manca));
        return esito_;
    }

    zipx::OpzioniEstrazione o;
    o.usaCartelle = false;
    o.sovrascrivi = true;
    for (const zipx::Voce& v : scelte) o.indici << v.indice;
    limitiDelPacchetto(scelte, &o);
    // Made anew and not synced one by one: the restore moves them into place and syncs them there,
    // their data already on its way to the disk.
    o.temporanei = true;
    o.avviaScrittura = true;
    o.scritto = allaVoceEstratta_;
    const zipx::EsitoEstrazione estratta = lettore->Estrai(dove, o);
    if (estratta.codice != zipx::kOk || estratta.scritti.size() != scelte.size()) {
        for (const QString& f : estratta.scritti) QFile::remove(f);
        if (estratta.voceIlleggibile) {
            fallisci(Esito::Rifiutato,
                     QStringLiteral("La copia di sicurezza '%1' non può essere ripristinata: %2.")
                         .arg(pacchetto_, estratta.errore));
            return esito_;
        }
        // The run's own cause (the file that could not be written and why); a full disk is
        // named with its figures.
        QString causa = estratta.errore;
        if (const QString spazio = os::CausaSpazio(dove, necessari); !spazio.isEmpty())
            causa = causa.isEmpty() ? spazio : causa + QStringLiteral("; ") + spazio;
        if (causa.isEmpty()) causa = QStringLiteral("errore di scrittura");
        fallisci(Esito::Fallito,
                 QStringLiteral("Impossibile estrarre la copia di sicurezza '%1' in '%2': %3.")
                     .arg(pacchetto_, dove, causa));
        return esito_;
    }
    esito_ = Esito::Estratto;
    return esito_;
}
