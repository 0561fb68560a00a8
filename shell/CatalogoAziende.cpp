#include "shell/CatalogoAziende.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mCodiciAzienda.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>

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
    studio->BeginTrans();
    try {
        studio->Execute(QStringLiteral("DELETE FROM ElencoAziende"));
        const QStringList voci = QDir(ditte).entryList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted);
        for (const QString& nome : voci) {
            QCoreApplication::processEvents();
            if (nome.startsWith(u'.') || nome.right(4).toUpper() == QLatin1String(".BAK")) continue;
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
            try {
                db::Recordset esercizi;
                esercizi.Open(QStringLiteral("SELECT * FROM ElencoEsercizi ORDER BY Codice DESC"),
                              qdGestioneTabelle::Connessione(kGenerali));
                if (!esercizi.Eof()) {
                    const QString anno = esercizi.Value(QStringLiteral("Codice")).testo().trimmed();
                    esercizi.Close();
                    bool annoAperto = false;
                    try {
                        annoAperto = mStruttureMDB::CreaArchivioEsercizio(anno, QStringLiteral("Esercizio"),
                                                                          false, false, false) &&
                                     apri(cartella, QStringLiteral("Esercizio") + anno, kEsercizio);
                    } catch (const vb::Errore&) {
                        annoAperto = false;
                    }
                    if (!annoAperto) {
                        errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                               QStringLiteral("', esercizio '") + anno +
                               QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
                    } else {
                        db::Recordset ditta;
                        ditta.Open(QStringLiteral("SELECT * FROM DatiDitta"),
                                   qdGestioneTabelle::Connessione(kEsercizio));
                        if (!ditta.Eof()) {
                            const QString ragione = ditta.Value(QStringLiteral("RagioneSociale")).testo();
                            studio->Execute(QStringLiteral("INSERT INTO ElencoAziende (Codice, Descrizione, "
                                                           "Chiave) VALUES (?, ?, ?)"),
                                            {vb::Variante(nome), vb::Variante(ragione),
                                             vb::Variante(mCodiciAzienda::ChiaveCatalogo(ragione))});
                        }
                    }
                    chiudi(kEsercizio);
                }
            } catch (const vb::Errore&) {
                chiudi(kEsercizio);
                errore(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                       QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"));
            }
            chiudi(kGenerali);
        }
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
