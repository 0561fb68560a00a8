// The disk fills up while the first start creates the demonstration company: the user is
// told that the disk is full and which archive, not what the rollback found afterwards.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "support/CartellaProva.h"
#include "tests/shell/DatiProva.h"

#include <gtest/gtest.h>
#include <QByteArray>
#include <cstring>

namespace {

// A file system that fills up: writes into files whose name holds the target, beyond a size,
// fail as they do on a full disk. Every other call goes to the system's own.
namespace disco {

sqlite3_vfs* reale = nullptr;
sqlite3_vfs pieno{};
QByteArray bersaglio;
sqlite3_int64 limite = 0;

struct File {
    sqlite3_file base;
    sqlite3_file* vero;
    bool sorvegliato;
};
sqlite3_io_methods metodi{};

sqlite3_file* vero(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->vero;
}

int scrivi(sqlite3_file* f, const void* dati, int quanti, sqlite3_int64 dove) {
    if (reinterpret_cast<File*>(f)->sorvegliato && dove + quanti > limite) return SQLITE_FULL;
    return vero(f)->pMethods->xWrite(vero(f), dati, quanti, dove);
}

int apri(sqlite3_vfs*, const char* nome, sqlite3_file* f, int flag, int* flagUscita) {
    auto* mio = reinterpret_cast<File*>(f);
    mio->vero = reinterpret_cast<sqlite3_file*>(mio + 1);
    mio->sorvegliato = nome && !bersaglio.isEmpty() && std::strstr(nome, bersaglio.constData()) != nullptr;
    const int rc = reale->xOpen(reale, nome, mio->vero, flag, flagUscita);
    if (rc != SQLITE_OK || !mio->vero->pMethods) {
        f->pMethods = nullptr;
        return rc;
    }
    const sqlite3_io_methods* v = mio->vero->pMethods;
    metodi.iVersion = v->iVersion;
    metodi.xClose = [](sqlite3_file* x) {
        const int r = vero(x)->pMethods->xClose(vero(x));
        return r;
    };
    metodi.xRead = [](sqlite3_file* x, void* b, int n, sqlite3_int64 o) {
        return vero(x)->pMethods->xRead(vero(x), b, n, o);
    };
    metodi.xWrite = scrivi;
    metodi.xTruncate = [](sqlite3_file* x, sqlite3_int64 s) {
        return vero(x)->pMethods->xTruncate(vero(x), s);
    };
    metodi.xSync = [](sqlite3_file* x, int fl) { return vero(x)->pMethods->xSync(vero(x), fl); };
    metodi.xFileSize = [](sqlite3_file* x, sqlite3_int64* s) {
        return vero(x)->pMethods->xFileSize(vero(x), s);
    };
    metodi.xLock = [](sqlite3_file* x, int l) { return vero(x)->pMethods->xLock(vero(x), l); };
    metodi.xUnlock = [](sqlite3_file* x, int l) { return vero(x)->pMethods->xUnlock(vero(x), l); };
    metodi.xCheckReservedLock = [](sqlite3_file* x, int* r) {
        return vero(x)->pMethods->xCheckReservedLock(vero(x), r);
    };
    metodi.xFileControl = [](sqlite3_file* x, int op, void* a) {
        return vero(x)->pMethods->xFileControl(vero(x), op, a);
    };
    metodi.xSectorSize = [](sqlite3_file* x) { return vero(x)->pMethods->xSectorSize(vero(x)); };
    metodi.xDeviceCharacteristics = [](sqlite3_file* x) {
        return vero(x)->pMethods->xDeviceCharacteristics(vero(x));
    };
    metodi.xShmMap = [](sqlite3_file* x, int i, int s, int e, void volatile** p) {
        return vero(x)->pMethods->xShmMap(vero(x), i, s, e, p);
    };
    metodi.xShmLock = [](sqlite3_file* x, int o, int n, int fl) {
        return vero(x)->pMethods->xShmLock(vero(x), o, n, fl);
    };
    metodi.xShmBarrier = [](sqlite3_file* x) { vero(x)->pMethods->xShmBarrier(vero(x)); };
    metodi.xShmUnmap = [](sqlite3_file* x, int d) { return vero(x)->pMethods->xShmUnmap(vero(x), d); };
    metodi.xFetch = [](sqlite3_file* x, sqlite3_int64 o, int n, void** p) {
        return vero(x)->pMethods->xFetch(vero(x), o, n, p);
    };
    metodi.xUnfetch = [](sqlite3_file* x, sqlite3_int64 o, void* p) {
        return vero(x)->pMethods->xUnfetch(vero(x), o, p);
    };
    f->pMethods = &metodi;
    return rc;
}

// Installed as the default file system of the process, once.
void installa() {
    if (reale) return;
    reale = sqlite3_vfs_find(nullptr);
    pieno = *reale;
    pieno.zName = "disco-pieno";
    pieno.szOsFile = int(sizeof(File)) + reale->szOsFile;
    pieno.xOpen = apri;
    sqlite3_vfs_register(&pieno, 1);
}

}  // namespace disco

struct AmbienteProva : MainModulo::AmbienteAvvio {
    QString dati;
    MainModulo::EsitoDialogoArchivi MostraDialogoArchivi(const QString&) override { return {dati, true}; }
};

TEST(DiscoPieno, LaCreazioneDellaDittaDiProvaDiceCheIlDiscoEPienoENominaLArchivio) {
    CartellaProva prova;
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    AmbienteProva ambiente;
    ambiente.dati = prova.file("home/ARCHIVI.QD/Corvane/");
    MainModulo::RegistraAmbiente(&ambiente);
    QStringList messaggi;
    auto precedente = vb::ImpostaIntercettaMsgBox([&](const QString& testo, int, const QString&) {
        messaggi << testo;
        return int(vb::vbOK);
    });
    // The year archive fills the disk as its reference tables are copied in.
    disco::installa();
    const QString anno = servizi::AnnoDittaDemo();
    disco::bersaglio = ("Esercizio" + anno).toUtf8();
    disco::limite = 64 * 1024;

    MainModulo::Main({});
    disco::bersaglio.clear();
    const QString detto = messaggi.join("\n---\n");
    EXPECT_TRUE(detto.contains("Spazio su disco insufficiente per l'archivio '" + ambiente.dati +
                               "DIT/DEMO/Esercizio" + anno + ".mdb'"))
        << detto.toStdString();
    EXPECT_FALSE(detto.contains("3034")) << detto.toStdString();
    EXPECT_TRUE(detto.contains("Creazione della ditta di prova NON effettuata")) << detto.toStdString();

    provashell::ChiudiAvvio();
    vb::ImpostaIntercettaMsgBox(precedente);
    os::ImpostaCartellaCondivisa(QString());
}

}  // namespace
