#include "shell/CatalogoAziende.h"

#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mCodiciAzienda.h"
#include "platform/db/Database.h"
#include "platform/db/Transazione.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/LavoroAvanti.h"
#include "platform/vb/Errore.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/MessaggioConCausa.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <optional>
#include <utility>
#include <vector>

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
    return qdGestioneTabelle::ApriDatabase(TabellaPercorsi::kDati, archivio, connessione, cartella, &crea,
                                           &forma, &copia);
}

}  // namespace

namespace {

// A company read ahead on another thread, by reading alone: its archives open, need nothing
// made sure of (structure, version, no flag and no leftover copy) and give its latest year and
// name. Any other company is read by the main thread the whole way, with the Part's steps.
struct LetturaRapida {
    bool riuscita = false;  // false: the main thread reads it
    bool conRiga = false;   // a latest year with a company row
    QString ragione;
};

bool archivioRapido(const QString& cartella, const QString& nome, const QString& password,
                    db::ConnessionePtr* c) {
    const QString percorso = os::PercorsoReale(cartella + nome + QStringLiteral(".mdb"));
    if (percorso.isEmpty()) return false;
    // For reading only: a look ahead takes no lock a writer could wait on, and writes nothing.
    *c = db::Connessione::ApriSolaLettura(percorso, password);
    return *c && qdGestioneTabelle::AperturaSenzaEffetti(cartella, nome, **c);
}

LetturaRapida leggiRapida(const QString& cartella, const QString& password) {
    LetturaRapida r;
    try {
        db::ConnessionePtr generali;
        if (!archivioRapido(cartella, QStringLiteral("DatiGenerali"), password, &generali) ||
            !mStruttureMDB::StrutturaDatiGeneraliAggiornata(*generali))
            return r;
        QString anno;
        {
            db::Recordset esercizi;
            esercizi.Open(QStringLiteral("SELECT * FROM ElencoEsercizi ORDER BY Codice DESC"), generali);
            if (esercizi.Eof()) {
                r.riuscita = true;  // a company without years has no row
                return r;
            }
            anno = esercizi.Value(QStringLiteral("Codice")).testo().trimmed();
        }
        generali->Close();
        db::ConnessionePtr esercizio;
        if (!mCodiciAzienda::NomeSingolo(anno) ||
            !archivioRapido(cartella, QStringLiteral("Esercizio") + anno, password, &esercizio) ||
            !mStruttureMDB::StrutturaEsercizioAggiornata(*esercizio))
            return r;
        db::Recordset ditta;
        ditta.Open(QStringLiteral("SELECT * FROM DatiDitta"), esercizio);
        if (!ditta.Eof()) {
            r.conRiga = true;
            r.ragione = ditta.Value(QStringLiteral("RagioneSociale")).testo();
        }
        r.riuscita = true;
    } catch (const vb::Errore&) {
        r = {};  // read again by the main thread, which reports it
    }
    return r;
}

// The companies read ahead on every core, waited for in their order.
class LettureAvanti {
  public:
    explicit LettureAvanti(const QStringList& cartelle) {
        const QString password = os::PasswordArchivi();
        for (const QString& cartella : cartelle)
            letture_.push_back(
                lavoro_.Avvia([cartella, password] { return leggiRapida(cartella, password); }));
    }
    // A reading that failed there (out of memory) is made again by the main thread, as one
    // that found a fault.
    LetturaRapida Attendi(qsizetype i) {
        try {
            return letture_[size_t(i)].get();
        } catch (...) {
            return {};
        }
    }

  private:
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Attesa};
    std::vector<std::shared_future<LetturaRapida>> letture_;
};

// The entries of the companies folder that are companies, in the order the file system gives
// them, with their folders.
struct Ditte {
    QStringList nomi, cartelle;
};

Ditte elencoDitte() {
    const QString ditte = TabellaPercorsi::Voce(TabellaPercorsi::kDitte);
    Ditte d;
    for (const QString& nome : QDir(ditte).entryList(
             QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Unsorted)) {
        if (mCodiciAzienda::VoceCartellaDitte(nome) != mCodiciAzienda::VoceDitte::Azienda) continue;
        d.nomi << nome;
        d.cartelle << ditte + nome + u'/';
    }
    return d;
}

void caricaCatalogo(const Ditte& elenco, LettureAvanti& avanti) {
    const db::ConnessionePtr studio = qdGestioneTabelle::Connessione(QStringLiteral("dbDatiStudio"));
    const QString cartellaInLinea = TabellaPercorsi::Voce(TabellaPercorsi::kDittaInLinea);
    const auto inserisci = [&](const QString& nome, const QString& ragione) {
        studio->Execute(QStringLiteral("INSERT INTO ElencoAziende (Codice, Descrizione, "
                                       "Chiave) VALUES (?, ?, ?)"),
                        {vb::Variante(nome), vb::Variante(ragione),
                         vb::Variante(mCodiciAzienda::ChiaveCatalogo(ragione))});
    };

    // A company that the reading ahead left: its archives made sure of and opened under the
    // rebuild's own names, as the Part's steps say.
    // The company left out is told with the error that stopped it, when one did.
    const auto nonAggiunta = [](const QString& testo, const std::optional<vb::Errore>& causa) {
        errore(causa ? vb::MessaggioConCausa(testo, *causa) : testo);
    };
    auto leggiTutta = [&](const QString& nome, const QString& cartella) {
        const QString nonApre = QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                                QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!");
        std::optional<vb::Errore> causa;
        bool aperta = false;
        try {
            aperta =
                mStruttureMDB::CreaArchivioDatiGenerali(nome, QStringLiteral("DatiGenerali"), false, false) &&
                apri(cartella, QStringLiteral("DatiGenerali"), kGenerali);
        } catch (const vb::Errore& e) {
            aperta = false;
            causa = e;
        }
        if (!aperta) {
            nonAggiunta(nonApre, causa);
            chiudi(kGenerali);
            return;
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
        } catch (const vb::Errore& e) {
            letta = false;
            causa = e;
        }
        chiudi(kGenerali);
        if (!letta) {
            nonAggiunta(nonApre, causa);
            return;
        }
        if (!conAnni) return;  // a company without years has no row
        // The year's archive is made sure of in the company's folder.
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartella);
        bool annoAperto = false;
        try {
            annoAperto = mStruttureMDB::CreaArchivioEsercizio(anno, QStringLiteral("Esercizio"), false, false,
                                                              false) &&
                         apri(cartella, QStringLiteral("Esercizio") + anno, kEsercizio);
        } catch (const vb::Errore& e) {
            annoAperto = false;
            causa = e;
        }
        if (!annoAperto) {
            nonAggiunta(QStringLiteral("Errore nell'apertura dell'azienda con codice '") + nome +
                            QStringLiteral("', esercizio '") + anno +
                            QStringLiteral("'; l'azienda non verrà aggiunta al catalogo!"),
                        causa);
            chiudi(kEsercizio);
            return;
        }
        try {
            db::Recordset ditta;
            ditta.Open(QStringLiteral("SELECT * FROM DatiDitta"), qdGestioneTabelle::Connessione(kEsercizio));
            if (!ditta.Eof()) inserisci(nome, ditta.Value(QStringLiteral("RagioneSociale")).testo());
        } catch (const vb::Errore& e) {
            chiudi(kEsercizio);
            nonAggiunta(nonApre, e);
            return;
        }
        chiudi(kEsercizio);
    };

    db::Transazione transazione(*studio);
    try {
        studio->Execute(QStringLiteral("DELETE FROM ElencoAziende"));
        // Every company is read ahead on the other cores (each archive's key derived where it
        // is read); the rows are written here, in the order of the folder.
        const QStringList& aziende = elenco.nomi;
        const QStringList& cartelle = elenco.cartelle;
        for (qsizetype i = 0; i < aziende.size(); ++i) {
            QCoreApplication::processEvents();
            messaggio(QStringLiteral("Attendere prego, aggiunta azienda ") + aziende[i] +
                      QStringLiteral(" in corso..."));
            const LetturaRapida l = avanti.Attendi(i);
            if (!l.riuscita)
                leggiTutta(aziende[i], cartelle[i]);
            else if (l.conRiga)
                inserisci(aziende[i], l.ragione);
        }
        transazione.Conferma();
    } catch (...) {
        if (!cartellaInLinea.isEmpty())
            TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartellaInLinea);
        throw;
    }
    // Making sure of a company's archives moved the entry of the company in line.
    if (!cartellaInLinea.isEmpty())
        TabellaPercorsi::PercorsoLavoro(TabellaPercorsi::kDittaInLinea, cartellaInLinea);
}

}  // namespace

void CaricaCatalogoAziende() {
    const Ditte elenco = elencoDitte();
    LettureAvanti avanti(elenco.cartelle);
    caricaCatalogo(elenco, avanti);
}

void RicostruisciCatalogo(bool mostraAttesa) {
    // The companies are read ahead from the start, while the studio archives (their keys
    // derived meanwhile too) are made sure of and opened.
    const Ditte elenco = elencoDitte();
    db::PreparaChiavi(
        {os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kDati) + QStringLiteral("DatiStudio.mdb")),
         os::PercorsoReale(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma) +
                           QStringLiteral("Tabelle.mdb"))},
        os::PasswordArchivi());
    LettureAvanti avanti(elenco.cartelle);
    mStruttureMDB::CreaArchivioDatiStudio();
    ApriArchiviStudio();
    servizi::FinestraAttesa* attesa = mostraAttesa ? servizi::Attesa() : nullptr;
    if (attesa) {
        attesa->Msg(QStringLiteral("Attendere prego, creazione elenchi in corso..."), false, 2);
        attesa->Mostra(QApplication::activeWindow());
    }
    try {
        if (qdGestioneTabelle::EsisteConnessione(QStringLiteral("dbDatiStudio")))
            caricaCatalogo(elenco, avanti);
    } catch (const vb::Errore& e) {
        vb::MsgBox(QStringLiteral("Errore ") + QString::number(e.Number()) + u' ' + e.Description() + u'\n' +
                       QStringLiteral("Ricostruzione del catalogo delle aziende NON effettuata"),
                   vb::vbCritical, vb::TitoloProgramma());
    }
    if (attesa) attesa->Scarica();
    ChiudiArchiviStudio();
}

}  // namespace MainModulo
