#pragma once
// The ground of the backup and restore tests: a data folder as the first start makes it
// (the studio archive, the demonstration company DEMO, the standard documents' catalogue),
// built once per test program and copied for each test into a folder of its own, with the
// folder table pointing at it and every message box recorded and answered by the test.
// Plus the outside views the tests compare with: a hash of a folder tree, the rows of an
// archive dumped by the sqlcipher program, the listing of zipinfo and the test of unzip.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "classlib/SfogliaCartelle.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "platform/com/Fabbrica.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/MsgBox.h"
#include "shell/DatiProva.h"
#include "support/CartellaProva.h"
#include "support/SegnoDiUso.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <functional>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace provacopia {

// Copies a folder tree (files keep their times).
inline void CopiaAlbero(const QString& da, const QString& a) {
    QDir().mkpath(a);
    QDirIterator it(da, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QString q = a + p.mid(da.size());
        if (QFileInfo(p).isDir()) {
            QDir().mkpath(q);
        } else {
            QFile::copy(p, q);
            QFile f(q);
            if (f.open(QIODevice::ReadWrite))
                f.setFileTime(QFileInfo(p).lastModified(), QFileDevice::FileModificationTime);
        }
    }
}

struct Uscita {
    int codice = -1;
    QString testo;
};
inline Uscita Esegui(const QString& programma, const QStringList& argomenti,
                     const QByteArray& ingresso = {}) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programma, argomenti);
    if (!p.waitForStarted(10000)) return {};
    if (!ingresso.isEmpty()) p.write(ingresso);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

// The rows of every table of an archive as the sqlcipher program dumps them, the key given
// on its standard input.
inline QString Dump(const QString& archivio, const QString& chiave = os::PasswordArchivi()) {
    QString k = chiave;
    const QByteArray script =
        "PRAGMA key = '" + k.replace(u'\'', QStringLiteral("''")).toUtf8() + "';\n.dump\n";
    return Esegui(QStringLiteral("sqlcipher"), {archivio}, script).testo;
}

// Every path below the folder with the hash of its content: equal texts, equal trees. An
// archive counts by its rows and schema as the sqlcipher program dumps them, since putting
// a company in line again rebuilds a view of its year archive (the same text, other bytes);
// every other file by its bytes (archives too, with soloByte); the mark of a company in line is
// left out (SegnoDiUso).
inline QString HashAlbero(const QString& cartella, bool soloByte = false) {
    QStringList righe;
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (SegnoDiUso(p)) continue;
        QString riga = p.mid(cartella.size());
        if (QFileInfo(p).isFile()) {
            QByteArray contenuto;
            if (!soloByte && p.endsWith(".mdb", Qt::CaseInsensitive)) {
                contenuto = Dump(p).toUtf8();
            } else {
                QFile f(p);
                f.open(QIODevice::ReadOnly);
                contenuto = f.readAll();
            }
            riga += u' ' + QString::fromLatin1(
                               QCryptographicHash::hash(contenuto, QCryptographicHash::Sha256).toHex());
        }
        righe << riga;
    }
    righe.sort();
    return righe.join(u'\n');
}

// The entry names as zipinfo lists them ("-1": names only).
inline QStringList VociZipinfo(const QString& pacchetto) {
    return Esegui(QStringLiteral("zipinfo"), {QStringLiteral("-1"), pacchetto})
        .testo.split(u'\n', Qt::SkipEmptyParts);
}

// The data folder of a first start, made once per test program.
inline const QString& Modello() {
    static std::unique_ptr<CartellaProva> casa;
    static QString dati;
    if (!casa) {
        casa = std::make_unique<CartellaProva>();
        const QString home = casa->file("home/");
        QDir().mkpath(home);
        if (!provashell::PreparaCartellaDati(home))
            ADD_FAILURE() << "the first start did not set up the data folder";
        dati = home + QStringLiteral("ARCHIVI.QD/Corvane/");
    }
    return dati;
}

// One test's data folder, from the model, with messages recorded and answered.
class Ambiente {
  public:
    // dentro: a folder (inside the test's own) for the data folder, when it has to lie
    // elsewhere (on a small file system).
    explicit Ambiente(const QString& dentro = QString()) {
        const QString modello = Modello();
        os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
        com::Fabbrica::AggiungiCartellaLibrerie(QStringLiteral(CORVANE_BUILD_LIB));
        prova_ = std::make_unique<CartellaProva>();
        os::PreparaCartellaProgramma();
        dati = (dentro.isEmpty() ? prova_->file("Dati/") : dentro) + QStringLiteral("Corvane/");
        CopiaAlbero(modello, dati);
        ditte = dati + QStringLiteral("DIT/");
        documenti = dati + QStringLiteral("DOC/");
        // No company in line, whatever the first start of the model left.
        mDittaInLinea::ChiudiDitta(true);
        TabellaPercorsi::Svuota();
        TabellaPercorsi::ImpostaCartellaProgramma(os::CartellaProgramma());
        TabellaPercorsi::ImpostaCartellaDati(dati);
        precedente_ =
            vb::ImpostaIntercettaMsgBox([this](const QString& testo, int stile, const QString& titolo) {
                messaggi << titolo + QStringLiteral(": ") + testo;
                return risposta ? risposta(testo, stile, titolo) : int(vb::vbOK);
            });
        qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, QStringLiteral("DatiStudio"),
                                        QStringLiteral("dbDatiStudio"));
    }
    ~Ambiente() {
        mDittaInLinea::ChiudiDitta(true);
        for (const QString& n : qdGestioneTabelle::RecordsetAperti().Nomi())
            qdGestioneTabelle::ChiudiRecordset(n);
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        vb::ImpostaIntercettaMsgBox(precedente_);
        ArchivioCompresso::ImpostaSceltaPacchetto(nullptr);
        ArchivioCompresso::ImpostaSceltaElementi(nullptr);
        classlib::SfogliaCartelle::ImpostaRisposta(nullptr);
        TabellaPercorsi::Svuota();
        os::ImpostaCartellaCondivisa(QString());
    }

    // The demonstration company in line.
    QString MettiDemoInLinea() {
        QString codice = QStringLiteral("DEMO"), anno = servizi::AnnoDittaDemo();
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        EXPECT_TRUE(mDittaInLinea::ApriDitta(false));
        return anno;
    }
    QString file(const QString& relativo) const { return prova_->file(relativo); }
    QString scrivi(const QString& relativo, const QByteArray& contenuto) const {
        return prova_->scrivi(relativo, contenuto);
    }
    // A file of the data folder.
    QString scriviDati(const QString& relativo, const QByteArray& contenuto) const {
        QDir().mkpath(QFileInfo(dati + relativo).absolutePath());
        QFile f(dati + relativo);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(contenuto);
        return dati + relativo;
    }
    // The messages whose text contains the words.
    QStringList messaggiCon(const QString& parole) const { return messaggi.filter(parole); }

    QString dati, ditte, documenti;
    QStringList messaggi;
    std::function<int(const QString& testo, int stile, const QString& titolo)> risposta;

  private:
    std::unique_ptr<CartellaProva> prova_;
    vb::IntercettaMsgBox precedente_;
};

inline db::ConnessionePtr Apri(const QString& percorso, const QString& chiave = os::PasswordArchivi()) {
    vb::Errore e(0, QString());
    auto c = db::Connessione::Apri(percorso, chiave, &e);
    if (!c) ADD_FAILURE() << percorso.toStdString() << ": " << e.Description().toStdString();
    return c;
}

}  // namespace provacopia
