#pragma once
// The data folder of the company tests, set up as a first start leaves it: the studio archive
// with its catalogue, the demonstration company DEMO (one year, the year before the current
// one) catalogued and in line, the program folder with the shipped reference archive. Plus the
// tools the tests check with: a hash of every file of a folder tree, and the sqlcipher shell.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/OperazioneAnnullabile.h"
#include "company/mCatalogoAziende.h"
#include "fixtures/CartelleArchivi.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "support/SegnoDiUso.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace provaaziende {

inline QString AnnoDemo() {
    return servizi::AnnoDittaDemo();
}

// Every file and folder below the folder (hidden ones too, the marks of companies in line
// left out): relative path -> hash of the content, or "<cartella>".
inline QMap<QString, QByteArray> Albero(const QString& cartella) {
    QMap<QString, QByteArray> r;
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (SegnoDiUso(p)) continue;
        const QString rel = QDir(cartella).relativeFilePath(p);
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink()) {
            r[rel] = "<cartella>";
            continue;
        }
        QFile f(p);
        if (!f.open(QIODevice::ReadOnly)) {
            r[rel] = "<illeggibile>";
            continue;
        }
        r[rel] = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    return r;
}

// The paths that differ between two trees, for the failure messages.
inline QString Differenze(const QMap<QString, QByteArray>& a, const QMap<QString, QByteArray>& b) {
    QStringList d;
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (!b.contains(it.key()))
            d << "- " + it.key();
        else if (b[it.key()] != it.value())
            d << "~ " + it.key();
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key())) d << "+ " + it.key();
    return d.join(", ");
}

// Rows of a query run by the sqlcipher shell on the archive (the key goes on its input, never
// on its command line); the columns of a row joined by "|".
inline QStringList Sqlcipher(const QString& archivio, const QString& sql) {
    QProcess p;
    p.start("sqlcipher", {"-batch", "-noheader", "-separator", "|", archivio});
    if (!p.waitForStarted(10000)) return {"<sqlcipher non avviato>"};
    QString chiave = os::PasswordArchivi();
    chiave.replace("'", "''");
    p.write(("PRAGMA key = '" + chiave + "';\n" + sql + ";\n").toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(30000);
    QStringList righe = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const QString errori = QString::fromUtf8(p.readAllStandardError()).trimmed();
    if (!errori.isEmpty()) righe << "<errore: " + errori + ">";
    return righe;
}

inline QString Uno(const QString& archivio, const QString& sql) {
    return Sqlcipher(archivio, sql).value(0);
}

// A folder where nothing can be created or renamed, even by the superuser: the immutable flag
// of the file system (the tests run as root), else the read-only mode. False when neither can
// be had (the test then skips).
class CartellaBloccata {
  public:
    explicit CartellaBloccata(const QString& cartella) : cartella_(cartella) {
        if (::geteuid() == 0) {
            immutabile_ = imposta(true);
            attiva_ = immutabile_;
        } else {
            attiva_ = QFile::setPermissions(cartella_, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
    }
    ~CartellaBloccata() {
        if (immutabile_)
            imposta(false);
        else if (attiva_)
            QFile::setPermissions(cartella_,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    bool Attiva() const { return attiva_; }

  private:
    bool imposta(bool acceso) {
        const int fd = ::open(QFile::encodeName(cartella_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return false;
        int flag = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flag) == 0;
        if (ok) {
            flag = acceso ? (flag | FS_IMMUTABLE_FL) : (flag & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flag) == 0;
        }
        ::close(fd);
        return ok;
    }
    QString cartella_;
    bool immutabile_ = false;
    bool attiva_ = false;
};

class AmbienteAziende {
  public:
    AmbienteAziende() : cartelle(false) {
        QDir().mkpath(cartelle.programma());
        QFile::copy(QStringLiteral(CORVANE_BUILD_SHARE "/Tabelle.mdb"), cartelle.programma() + "Tabelle.mdb");
        QDir().mkpath(cartelle.programma() + "reference");
        QFile::copy(QStringLiteral(CORVANE_BUILD_SHARE "/reference/DemoBilancio.csv"),
                    cartelle.programma() + "reference/DemoBilancio.csv");
        TabellaPercorsi::ImpostaCartellaDati(cartelle.dati());
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kSupporto, cartelle.supporto());
        QDir().mkpath(dati() + "DIT");
        QDir().mkpath(dati() + "DOC/NI");
        mStruttureMDB::CreaArchivioDatiStudio();
        mStruttureMDB::CreaArchivioDatiGenerali("DEMO", "DatiGenerali", false, true);
        mStruttureMDB::CreaArchivioEsercizio(AnnoDemo(), "Esercizio", true, true, true);
        qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, "DatiStudio", "dbDatiStudio");
        mCatalogoAziende::AggiungiAzienda(*qdGestioneTabelle::Connessione("dbDatiStudio"), "DEMO",
                                          "DITTA DIMOSTRATIVA S.R.L.");
        MettiInLinea("DEMO", AnnoDemo());
    }
    ~AmbienteAziende() {
        OperazioneAnnullabile::ImpostaGuastoPerProve({});
        mDittaInLinea::ChiudiDitta(false);
        qdGestioneTabelle::RecordsetAperti().Svuota();
        for (const QString& n : qdGestioneTabelle::ConnessioniAperte().Nomi())
            qdGestioneTabelle::ChiudiDatabase(n, false);
        mDittaInLinea::CodiceDittaInLinea.clear();
        mDittaInLinea::EsercizioInLinea = " ";
    }

    bool MettiInLinea(QString codice, QString esercizio) {
        mDittaInLinea::ChiudiDitta(false);
        mDittaInLinea::ImpostaDittaInLinea(codice, esercizio);
        return mDittaInLinea::ApriDitta(false);
    }

    QString dati() const { return cartelle.dati(); }
    QString ditte() const { return dati() + "DIT/"; }
    QString ditta(const QString& codice) const { return ditte() + codice + "/"; }
    QString studio() const { return dati() + "DatiStudio.mdb"; }
    QStringList& messaggi() { return cartelle.messaggi; }

    // The company in line: "code/year" and whether its archives are open.
    QString InLinea() const {
        return mDittaInLinea::CodiceDittaInLinea + "/" + mDittaInLinea::EsercizioInLinea.trimmed() +
               (qdGestioneTabelle::EsisteConnessione("dbEsercizio") ? " aperta" : " chiusa");
    }

    fixtures::CartelleArchivi cartelle;
};

// Runs the work once for every step it has, failing at the n-th step of the run, until it
// succeeds: after each failure the data folder must be as before and the company in line the
// same. Returns the number of steps that were made to fail.
template <typename Lavoro>
int FallisciOgniPasso(AmbienteAziende& a, Lavoro&& lavoro) {
    const auto prima = Albero(a.dati());
    const QString inLinea = a.InLinea();
    for (int n = 0;; ++n) {
        int conteggio = 0;
        QString passoFallito;
        OperazioneAnnullabile::ImpostaGuastoPerProve([&](const QString& passo) {
            // The opening's daily compaction goes past its own failure, and so does the removal
            // of what a confirmed work put aside.
            if (passo.startsWith("compattazione:") || passo.startsWith("dopo la conferma:")) return;
            if (conteggio++ == n) {
                passoFallito = passo;
                throw vb::Errore(61, "Spazio su disco esaurito (prova)");
            }
        });
        a.messaggi().clear();
        const bool riuscito = lavoro();
        OperazioneAnnullabile::ImpostaGuastoPerProve({});
        if (passoFallito.isEmpty()) {
            EXPECT_TRUE(riuscito) << "after " << n << " steps: " << a.messaggi().join("\n").toStdString();
            return n;
        }
        EXPECT_FALSE(riuscito) << passoFallito.toStdString();
        EXPECT_EQ(Differenze(prima, Albero(a.dati())), "") << "failed at: " << passoFallito.toStdString();
        EXPECT_EQ(a.InLinea(), inLinea) << "failed at: " << passoFallito.toStdString();
        EXPECT_EQ(a.messaggi().size(), 1) << passoFallito.toStdString();
        if (!a.messaggi().isEmpty()) {
            EXPECT_TRUE(a.messaggi().first().contains("NON effettuat") ||
                        a.messaggi().first().contains("annullata"))
                << a.messaggi().first().toStdString();
        }
        if (::testing::Test::HasFailure()) return n;
    }
}

}  // namespace provaaziende
