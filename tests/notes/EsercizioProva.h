#pragma once
// A fiscal year in line for the notes' tests, built by the program's own builders over the
// shipped reference archive (the real chart of accounts and macros): either the
// demonstration company with its shipped amounts, or the company "ALFA S.R.L." with the year
// 01/01/2010-31/12/2010 and no amounts, which the tests write. The year archive is open as
// "dbEsercizio" and the company is in line; messages are recorded, never shown.
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "fixtures/CartelleArchivi.h"

#include <QDir>

namespace prova {

namespace g = qdGestioneTabelle;

class EsercizioProva {
  public:
    explicit EsercizioProva(bool demo = false) : demo_(demo) {
        using namespace TabellaPercorsi;
        PercorsoLavoro(kProgramma, QStringLiteral(CORVANE_BUILD_SHARE "/"));
        PercorsoLavoro(kProgrammaRecupero, QStringLiteral(CORVANE_BUILD_SHARE "/"));
        PercorsoLavoro(kTestiNotaStandard, cartelle.dati() + "DOC/NI/");
        codice = demo ? QStringLiteral("DEMO") : QStringLiteral("ALFA");
        anno = demo ? servizi::AnnoDittaDemo() : QStringLiteral("2010");
        if (!mStruttureMDB::CreaArchivioDatiGenerali(codice, "DatiGenerali", false, true) ||
            !mStruttureMDB::CreaArchivioEsercizio(anno, "Esercizio", true, demo, true))
            throw vb::Errore(3343, "Esercizio di prova non creato");
        PercorsoLavoro(kDittaInLinea, cartelle.ditta(codice));
        PercorsoLavoro(kDocumentiEsercizio, cartelle.ditta(codice) + "Documenti" + anno + "/");
        QDir().mkpath(documenti());
        if (!g::ApriDatabase(kDittaInLinea, "Esercizio" + anno, "dbEsercizio"))
            throw vb::Errore(3343, "Esercizio di prova non aperto");
        const int a = anno.toInt();
        if (!demo)
            c().Execute(
                "INSERT INTO DatiDitta (RagioneSociale, CodiceFiscale, PartitaIva, InizioEsercizio, "
                "FineEsercizio) VALUES ('ALFA S.R.L.', '01234567890', '01234567890', ?, ?)",
                {QDate(a, 1, 1), QDate(a, 12, 31)});
        mDittaInLinea::CodiceDittaInLinea = codice;
        mDittaInLinea::EsercizioInLinea = anno;
        mDittaInLinea::InizioEsercizioInLinea = QDate(a, 1, 1);
        mDittaInLinea::FineEsercizioInLinea = QDate(a, 12, 31);
        mDittaInLinea::BilancioAbbreviatoInLinea = false;
    }
    ~EsercizioProva() {
        for (const QString& n : g::RecordsetAperti().Nomi()) g::ChiudiRecordset(n);
        for (const QString& n : g::ConnessioniAperte().Nomi()) g::ChiudiDatabase(n);
        mDittaInLinea::CodiceDittaInLinea.clear();
        mDittaInLinea::BilancioAbbreviatoInLinea = false;
    }

    db::Connessione& c() { return *g::Connessione("dbEsercizio"); }
    QString documenti() const { return cartelle.ditta(codice) + "Documenti" + anno + "/"; }

    // The official amounts of an item (replacing those it has).
    void Importi(const QString& voce, const QString& attuale, const QString& precedente) {
        c().Execute("DELETE * FROM BilancioUfficiale WHERE codPianoContiCee = ?", {voce});
        c().Execute(
            "INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoAttuale, ImportoAnnoPrecedente) "
            "VALUES (?, ?, ?)",
            {voce, *vb::Valuta::daTesto(attuale), *vb::Valuta::daTesto(precedente)});
    }
    // An item of the chart (of the full view unless told otherwise).
    void Voce(const QString& voce, int livello, const QString& denominazione, const QString& tipo = {},
              const QString& classe = "0", bool completo = true, bool abbreviato = false) {
        c().Execute("DELETE * FROM PianoContiCee WHERE CodiceCee = ?", {voce});
        c().Execute(
            "INSERT INTO PianoContiCee (CodiceCee, Livello, Denominazione, Tipo, Classe, Completo, "
            "Abbreviato) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)",
            {voce, livello, denominazione, tipo, classe, completo, abbreviato});
    }
    // A schedule of Macro; returns its ID.
    long Prospetto(const QString& voce, int tipo, int colonne, const QString& titolo = "Prospetto di prova",
                   bool genera = true) {
        c().Execute(
            "INSERT INTO Macro (Sequenza, CodiceMacro, CodiceInterno, Titolo, NumeroColonne, TipoFunzione, "
            "FlagProspetto, FlagElencoMacro, FlagTestoBase, FlagGeneraProspetto, PresenzaRighe) "
            "VALUES (999, ?, 'TAB_', ?, ?, ?, -1, 0, 0, ?, 0)",
            {voce, titolo, colonne, tipo, genera});
        return IdProspetto(voce);
    }
    long IdProspetto(const QString& voce) {
        db::Recordset rs;
        rs.Open("SELECT ID FROM Macro WHERE CodiceMacro = ?", g::Connessione("dbEsercizio"), db::adOpenStatic,
                db::adLockReadOnly, {voce});
        return rs.Eof() ? 0 : long(rs.Value("ID").CLng());
    }
    // The rows of a schedule, one text per row: "Sequenza|Descrizione|C1|...|C10|Livello|Tipo".
    QStringList Righe(long id) {
        db::Recordset rs;
        rs.Open("SELECT * FROM MacroDettagli WHERE IDMacro = ? ORDER BY Sequenza",
                g::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly, {qint64(id)});
        QStringList r;
        for (; !rs.Eof(); rs.MoveNext()) {
            QStringList campi{rs.Value("Sequenza").testo(), rs.Value("Descrizione").testo()};
            for (int i = 1; i <= 10; ++i)
                campi << rs.Value(QStringLiteral("Colonna%1").arg(i)).CCur().testoSql();
            campi << rs.Value("Livello").testo() << rs.Value("Tipo").testo();
            r << campi.join(u'|');
        }
        return r;
    }
    QString Campo(const QString& sql, const QList<vb::Variante>& parametri = {}) {
        db::Recordset rs;
        rs.Open(sql, g::Connessione("dbEsercizio"), db::adOpenStatic, db::adLockReadOnly, parametri);
        return rs.Eof() ? QString("<nessuna riga>") : rs.Value(0).testo();
    }

    fixtures::CartelleArchivi cartelle{false};
    QString codice;
    QString anno;

  private:
    bool demo_;
};

}  // namespace prova
