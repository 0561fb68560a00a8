#include "shell/CatalogoAziende.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mCodiciAzienda.h"
#include "platform/db/Database.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QThread>

namespace MainModulo {

namespace {

// The rebuild opens each company under names of its own, so that the archives of the
// company in line stay as they are.
const QString kGenerali = QStringLiteral("dbCatalogoDatiGenerali");
const QString kEsercizio = QStringLiteral("dbCatalogoEsercizio");

void chiudi(const QString& nome) {
    vb::IgnoraErrori("a company archive that fails to close leaves the rebuild going", [&] {
        if (qdGestioneTabelle::EsisteConnessione(nome)) qdGestioneTabelle::ChiudiDatabase(nome, false);
    });
}

void messaggio(const QString& testo) {
    if (servizi::FinestraAttesa* attesa = servizi::Attesa()) attesa->Msg(testo, false, 2);
}

void errore(const QString& testo) {
    vb::MsgBox(testo, vb::vbCritical, vb::TitoloProgramma());
}

bool apri(const QString& cartella, const QString& archivio, const QString& connessione) {
    bool crea = false;
    bool forma = false;
    bool copia = false;
    try {
        return qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, archivio, connessione, cartella, &crea,
                                               &forma, &copia);
    } catch (const vb::Errore&) {
        return false;
    }
}

}  // namespace

void CaricaCatalogoAziende() {
    const db::ConnessionePtr studio = qdGestioneTabelle::Connessione(QStringLiteral("dbDatiStudio"));
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    const QString cartellaInLinea = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    const QString password = os::PasswordArchivi();
    // A company's row needs its latest year's archive, known only once its general data have
    // been read: each company is read in two steps, and the second waits while the general
    // data of the companies that follow are read, so that the keys of both archives are
    // derived on every core meanwhile. The key of an archive is derived only where the
    // archive is read.
    struct Letta {
        QString nome;
        QString cartella;
        QString anno;
    };
    QList<Letta> inAttesa;
    const int anticipo = qMax(2, QThread::idealThreadCount());

    auto aggiungi = [&](const Letta& d) {
        // The year's archive is made sure of in the company's folder.
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, d.cartella);
        bool annoAperto = false;
        try {
            annoAperto = mStruttureMDB::CreaArchivioEsercizio(d.anno, QStringLiteral("Esercizio"), false,
                                                              false, false) &&
                         apri(d.cartella, QStringLiteral("Esercizio") + d.anno, kEsercizio);
        } catch (const vb::Errore&) {
            annoAperto = false;
        }
        if (!annoAperto) {
            errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + d.nome +
                   QStringLiteral("', esercizio '") + d.anno +
                   QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
            chiudi(kEsercizio);
            return;
        }
        try {
            db::Recordset ditta;
            ditta.Open(QStringLiteral("SELECT * FROM DatiDitta"), qdGestioneTabelle::Connessione(kEsercizio));
            if (!ditta.Eof()) {
                const QString ragione = ditta.Value(QStringLiteral("RagioneSociale")).testo();
                studio->Execute(QStringLiteral("INSERT INTO ElencoAziende (Codice, Descrizione, "
                                               "Chiave) VALUES (?, ?, ?)"),
                                {vb::Variante(d.nome), vb::Variante(ragione),
                                 vb::Variante(mCodiciAzienda::ChiaveCatalogo(ragione))});
            }
        } catch (const vb::Errore&) {
            chiudi(kEsercizio);
            errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + d.nome +
                   QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
            return;
        }
        chiudi(kEsercizio);
    };

    studio->BeginTrans();
    try {
        studio->Execute(QStringLiteral("DELETE FROM ElencoAziende"));
        const QStringList voci = QDir(ditte).entryList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
        QStringList aziende;
        QStringList generali;
        for (const QString& nome : voci) {
            // Hidden names and "__" are the program's folders under construction (a restore
            // rebuilds a company as "__" + code); ".BAK" keeps replaced data.
            if (nome.startsWith(u'.') || nome.startsWith(QLatin1String("__")) ||
                nome.right(4).toUpper() == QLatin1String(".BAK"))
                continue;
            aziende << nome;
            generali << os::PercorsoReale(ditte + nome + QStringLiteral("/DatiGenerali.mdb"));
        }
        db::PreparaChiavi(generali, password);
        for (const QString& nome : aziende) {
            QCoreApplication::processEvents();
            messaggio(QStringLiteral("Attendere prego, aggiunta azienda ") + nome +
                      QStringLiteral(" in corso..."));
            const QString cartella = ditte + nome + u'/';
            bool aperta = false;
            try {
                aperta = mStruttureMDB::CreaArchivioDatiGenerali(nome, QStringLiteral("DatiGenerali"), false,
                                                                 false) &&
                         apri(cartella, QStringLiteral("DatiGenerali"), kGenerali);
            } catch (const vb::Errore&) {
                aperta = false;
            }
            if (!aperta) {
                errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                       QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
                chiudi(kGenerali);
                continue;
            }
            QString anno;
            bool conAnni = false;
            bool letta = true;
            try {
                db::Recordset esercizi;
                esercizi.Open(QStringLiteral("SELECT * FROM ElencoEsercizi ORDER BY Codice DESC"),
                              qdGestioneTabelle::Connessione(kGenerali));
                conAnni = !esercizi.Eof();
                if (conAnni) anno = esercizi.Value(QStringLiteral("Codice")).testo().trimmed();
                esercizi.Close();
            } catch (const vb::Errore&) {
                letta = false;
            }
            chiudi(kGenerali);
            if (!letta) {
                errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                       QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
                continue;
            }
            if (!conAnni) continue;  // a company without years has no row
            db::PreparaChiavi(
                {os::PercorsoReale(cartella + QStringLiteral("Esercizio") + anno + QStringLiteral(".mdb"))},
                password);
            inAttesa.append({nome, cartella, anno});
            while (inAttesa.size() > anticipo) aggiungi(inAttesa.takeFirst());
        }
        while (!inAttesa.isEmpty()) aggiungi(inAttesa.takeFirst());
        studio->CommitTrans();
    } catch (...) {
        if (studio->InTransazione()) studio->RollbackTrans();
        if (!cartellaInLinea.isEmpty())
            TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartellaInLinea);
        throw;
    }
    // Making sure of each company's archives moved the entry of the company in line.
    if (!cartellaInLinea.isEmpty())
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartellaInLinea);
}

void RicostruisciCatalogo(bool mostraAttesa) {
    mStruttureMDB::CreaArchivioDatiStudio();
    ApriArchiviStudio();
    servizi::FinestraAttesa* attesa = mostraAttesa ? servizi::Attesa() : nullptr;
    if (attesa) {
        attesa->Msg(QStringLiteral("Attendere prego, creazione elenchi in corso..."), false, 2);
        attesa->Mostra(QApplication::activeWindow());
    }
    try {
        if (qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbDatiStudio"))) CaricaCatalogoAziende();
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description() + u'\n' +
                       QStringLiteral("Ricostruzione del catalogo delle aziende NON effettuata"),
                   vb::vbCritical, vb::TitoloProgramma());
    }
    if (attesa) attesa->Scarica();
    ChiudiArchiviStudio();
}

}  // namespace MainModulo
