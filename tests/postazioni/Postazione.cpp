// One workstation on a shared data folder, as the program's archive layer runs it: the
// data folder read from this user's settings, the company put in line and opened, rows written
// in transactions. What the wait window would show goes to the standard output, one line each
// ("attesa: " + text), and so does every message ("messaggio: " + text), answered with its
// default button as Enter answers it (or, in turn, with the answers listed in
// CORVANE_POSTAZIONE_RISPOSTE, "6,7": Yes then No), so that the two-workstation test reads
// what this user was told. CORVANE_POSTAZIONE_MACCHINA and CORVANE_POSTAZIONE_AVVIO name the files
// of another machine id and boot id (another machine on this one), CORVANE_POSTAZIONE_ETA and
// CORVANE_POSTAZIONE_RINNOVO a shorter age rule (seconds) and renewal period (milliseconds).
//   postazione apri <codice> <anno> [attesa massima in ms]
//   postazione scrivi <codice> <anno> <transazioni>
//   postazione tieni <codice> <anno>   (the company in line until a line or the end of the input,
//       its window thread waiting on the input all the while)
//   postazione elimina <codice> -      (the deletion of the company, through the studio archives)
//   postazione eliminaesercizio <codice> <anno> <altro anno>   (another year deleted, <anno> in line)
//   postazione importi <codice> <anno> <voce> <importo>   (the balance saved as the window does)
//   postazione xbrl <codice> <anno>    (the company's own instance loaded back into it)
//   postazione xml <codice> <anno>     (an external export of one amount loaded into the year)
//   postazione importa <codice> <radice>   (the import from the older program's files)
//   postazione bilancio <codice> <anno>    (the balance window, driven by lines of the input:
//       "digita <voce> <testo>", "conferma", "leggi <voce>", "apri" (again, once closed), "fine")
//   postazione copia <codice> <anno> <cartella>   (a backup of the company and the standard documents)
//   postazione ripristina <codice> <anno> <pacchetto>   (the restore of every item of the package)
// A message whose text holds CORVANE_POSTAZIONE_ATTENDI waits for a line of the input before it is
// answered (a workstation waiting on its question).
#include "FinestraPaginaFinta.h"
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/SalvataggioBilancio.h"
#include "balance/frmGestioneBilancio.h"
#include "company/mEliminazione.h"
#include "exchange/CaricamentoDatiEsterni.h"
#include "exchange/CaricamentoXbrl.h"
#include "exchange/ImportazioneDbase.h"
#include "exchange/IstanzaXbrl.h"
#include "formframe/RegistroFinestre.h"
#include "maintenance/copie/ArchivioCompresso.h"
#include "maintenance/copie/CopiaSicurezza.h"
#include "maintenance/copie/RipristinoCopia.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/os/FusoOrario.h"
#include "platform/os/Proprietario.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "shell/Bilancio.h"
#include "shell/EseguiComando.h"
#include "shell/MainModulo.h"
#include "shell/PercorsiArchivi.h"

#include <unistd.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <iostream>
#include <string>

namespace {

void riga(const QString& testo) {
    std::fputs(qPrintable(testo + u'\n'), stdout);
    std::fflush(stdout);
}

class AttesaSuUscita : public servizi::FinestraAttesa {
  public:
    void Msg(const QString& testo, bool, int) override {
        if (testo != ultimo_) riga(QStringLiteral("attesa: ") + testo);
        ultimo_ = testo;
    }
    void Mostra(QWidget*) override {}
    void Scarica() override { ultimo_.clear(); }

  private:
    QString ultimo_;
};

// The button a message box of the style has as its default.
int rispostaPredefinita(int stile) {
    static const QList<QList<int>> pulsanti = {{vb::vbOK},
                                               {vb::vbOK, vb::vbCancel},
                                               {vb::vbAbort, vb::vbRetry, vb::vbIgnore},
                                               {vb::vbYes, vb::vbNo, vb::vbCancel},
                                               {vb::vbYes, vb::vbNo},
                                               {vb::vbRetry, vb::vbCancel}};
    const QList<int>& p = pulsanti.value(stile & 7, pulsanti[0]);
    return p.value((stile >> 8) & 3, p.last());
}

void scorri() {
    for (int i = 0; i < 6; ++i) QCoreApplication::processEvents();
}

// The balance window of the company in line, driven by the lines of the standard input.
int bilancio() {
    qdExplorerBar::RegistraCreaPagina([](QWidget*) { return new PaginaFinta; });
    QWidget principale;
    principale.show();
    RegistroFinestre::ImpostaPrincipale(&principale);
    Bilancio::Registra();
    QPointer<frmGestioneBilancio> f;
    const auto apri = [&] {
        mComandi::EseguiComando(QStringLiteral("GestioneBilancio"));
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<frmGestioneBilancio*>(w); b && b->isVisible()) f = b;
        if (!f || !QTest::qWaitFor([&f] { return f && f->qdExplorerBar1->SchedaInput() == 0; })) return false;
        scorri();
        riga(QStringLiteral("pronta"));
        return true;
    };
    if (!apri()) {
        riga(QStringLiteral("finestra non aperta"));
        return 6;
    }
    const auto rigaDi = [&f](const QString& voce) {
        for (long r = 1; r <= f->grdInput0->Rows(); ++r)
            if (f->grdInput0->TextMatrix(r, 1) == voce) return r;
        return 0L;
    };
    for (std::string linea; std::getline(std::cin, linea);) {
        const QStringList parti = QString::fromStdString(linea).split(u' ', Qt::SkipEmptyParts);
        if (parti.isEmpty()) continue;
        if (parti[0] == u"fine") break;
        if (parti[0] == u"apri") {
            if (!f && !apri()) riga(QStringLiteral("finestra non aperta"));
            continue;
        }
        if (!f) {
            riga(QStringLiteral("finestra chiusa"));
            continue;
        }
        if (parti[0] == u"digita" && parti.size() == 3) {
            f->grdInput0->setFocus();
            f->grdInput0->Row(rigaDi(parti[1]));
            QTest::keyClick(f->grdInput0, Qt::Key_Return);
            scorri();
            QLineEdit* editor = f->objGridBilancio->Editor();
            if (!editor || !f->objGridBilancio->EditorVisibile()) {
                riga(QStringLiteral("cella non modificabile: ") + parti[1]);
                continue;
            }
            QTest::keyClicks(editor, parti[2]);
            QTest::keyClick(editor, Qt::Key_Return);
            scorri();
            riga(QStringLiteral("digitato"));
        } else if (parti[0] == u"conferma") {
            QTest::mouseClick(f->qdExplorerBar1->ButtonOK(), Qt::LeftButton);
            scorri();
            const bool chiusa = QTest::qWaitFor([&f] { return !f; }, 2000);
            riga(chiusa ? QStringLiteral("confermato, finestra chiusa")
                        : QStringLiteral("confermato, finestra aperta"));
            continue;
        } else if (parti[0] == u"leggi" && parti.size() == 2) {
            riga(
                QStringLiteral("griglia %1 %2").arg(parti[1], f->grdInput0->TextMatrix(rigaDi(parti[1]), 3)));
        }
    }
    delete f.data();
    scorri();
    RegistroFinestre::ImpostaPrincipale(nullptr);
    return 0;
}

// The balance amount of the item saved as the window saves it, on the fingerprint read with the grid.
int importi(const QString& voce, const QString& importo) {
    SalvataggioBilancio::Opzioni o;
    o.improntaLetta = SalvataggioBilancio::Impronta();
    std::optional<BalanceGrid> g = BalanceGrid::CaricaBilancio(false);
    if (!g) return 4;
    for (RigaBilancio& r : g->righe)
        if (r.CodiceCee == voce) r.AnnoAttuale = *vb::Valuta::daTesto(importo);
    o.formatoAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    if (const auto errore = SalvataggioBilancio::Salva(*g, o)) {
        riga(QStringLiteral("errore %1 %2").arg(errore->Number()).arg(errore->Description()));
        return 4;
    }
    riga(QStringLiteral("salvati"));
    return 0;
}

int caricaXbrl() {
    QString istanza;
    IstanzaXbrl::GeneraIstanzaXbrl(istanza, false);
    const auto esito = CaricamentoXbrl::CaricaInLinea(istanza, QStringLiteral("Carica File Xbrl Esterno"),
                                                      [](const QString&) { return true; });
    riga(esito == CaricamentoXbrl::Esito::Caricato ? QStringLiteral("caricato")
                                                   : QStringLiteral("non caricato"));
    return esito == CaricamentoXbrl::Esito::Caricato ? 0 : 5;
}

int caricaXml() {
    QString codiceFiscale;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceFiscale FROM DatiDitta"),
                qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio")));
        if (!rs.Eof()) codiceFiscale = rs.Value(0).Nz().testo().trimmed();
    }
    const QString testo =
        QStringLiteral("<Dati origine=\"Xml-Veltra-Corvane\"><CodiceFiscaleDitta>") + codiceFiscale +
        QStringLiteral("</CodiceFiscaleDitta><AT.B.I.01 anno=\"Attuale\">123</AT.B.I.01></Dati>");
    const bool fatto = CaricamentoDatiEsterni::CaricaInLinea(testo, QStringLiteral("Carica dati esterni"),
                                                             [] { return true; });
    riga(fatto ? QStringLiteral("caricato") : QStringLiteral("non caricato"));
    return fatto ? 0 : 5;
}

}  // namespace

int main(int argc, char** argv) {
    os::FissaFusoOrario();  // as the program does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    const QStringList a = QApplication::arguments();
    if (a.size() < 4) return 64;
    // Another machine on this one, for the tests of two workstations: the files of its machine id
    // and boot id; and a shorter age rule and renewal period than a studio's.
    if (qEnvironmentVariableIsSet("CORVANE_POSTAZIONE_MACCHINA"))
        os::ImpostaIdentitaPerProve(qEnvironmentVariable("CORVANE_POSTAZIONE_MACCHINA"),
                                    qEnvironmentVariable("CORVANE_POSTAZIONE_AVVIO"));
    os::ImpostaTempiPerProve(qEnvironmentVariableIntValue("CORVANE_POSTAZIONE_ETA"),
                             qEnvironmentVariableIntValue("CORVANE_POSTAZIONE_RINNOVO"));
    QList<int> risposte;
    for (const QString& r :
         qEnvironmentVariable("CORVANE_POSTAZIONE_RISPOSTE").split(u',', Qt::SkipEmptyParts))
        risposte << r.toInt();
    const QString attendi = qEnvironmentVariable("CORVANE_POSTAZIONE_ATTENDI");
    vb::ImpostaIntercettaMsgBox([&risposte, attendi](const QString& testo, int stile, const QString&) {
        riga(QStringLiteral("messaggio: ") + QString(testo).replace(u'\n', u' ').replace(u'\r', u' '));
        if (!attendi.isEmpty() && testo.contains(attendi)) {
            std::string linea;
            std::getline(std::cin, linea);
        }
        return risposte.isEmpty() ? rispostaPredefinita(stile) : risposte.takeFirst();
    });
    AttesaSuUscita attesa;
    servizi::RegistraFinestraAttesa(&attesa);
    os::ImpostaCartellaCondivisa(QStringLiteral(CORVANE_BUILD_SHARE "/"));
    if (!MainModulo::LeggiPercorsiArchivi(QString())) {
        riga(QStringLiteral("cartella dati non letta"));
        return 2;
    }
    if (a[1] == QLatin1String("apri") && a.size() > 4)
        qdGestioneTabelle::ImpostaAttesaFlagPerProve(a[4].toInt(), 100);
    QString codice = a[2];
    QString anno = a[3];
    if (a[1] == QLatin1String("elimina") || a[1] == QLatin1String("importa")) {
        MainModulo::ApriArchiviStudio();
        const bool fatto =
            a[1] == QLatin1String("elimina")
                ? mEliminazione::EliminaAzienda(codice, QStringLiteral("prova"), QStringLiteral("Elimina"))
                : ImportazioneDbase::ImportaDittaDbase(codice, a[3], QStringLiteral("Importata"));
        const QString nome =
            a[1] == QLatin1String("elimina") ? QStringLiteral("eliminata") : QStringLiteral("importata");
        riga(fatto ? nome : QStringLiteral("non ") + nome);
        mDittaInLinea::ChiudiDitta(true);
        MainModulo::ChiudiArchiviStudio();
        return fatto ? 0 : 5;
    }
    // The backup and the restore close the company in line and open it again at their end.
    if ((a[1] == QLatin1String("copia") || a[1] == QLatin1String("ripristina")) && a.size() > 4) {
        MainModulo::ApriArchiviStudio();
        mDittaInLinea::ImpostaDittaInLinea(codice, anno);
        int esito = 0;
        if (a[1] == QLatin1String("copia")) {
            const bool fatta =
                CopiaSicurezza::EseguiCopiaSicurezza(QStringLiteral("prova"), a[4], QString(), true, true,
                                                     {{true, codice, QStringLiteral("prova")}}, nullptr);
            riga(fatta ? QStringLiteral("copiata") : QStringLiteral("non copiata"));
            esito = fatta ? 0 : 5;
        } else {
            const QString pacchetto = a[4];
            ArchivioCompresso::ImpostaSceltaPacchetto(
                [pacchetto](QWidget*, const QString&) { return pacchetto; });
            ArchivioCompresso::ImpostaSceltaElementi(
                [](QWidget*, const ArchivioCompresso::Descrizione&, QList<ArchivioCompresso::Elemento>&) {
                    return true;
                });
            RipristinoCopia::RipristinaCopia();
            riga(QStringLiteral("ripristino finito"));
        }
        mDittaInLinea::ChiudiDitta(true);
        MainModulo::ChiudiArchiviStudio();
        return esito;
    }
    mDittaInLinea::ImpostaDittaInLinea(codice, anno);
    if (!mDittaInLinea::ApriDitta(false)) {
        riga(QStringLiteral("non aperta: ") + qdGestioneTabelle::ErroreApertura().Description());
        return 3;
    }
    riga(QStringLiteral("aperta"));
    if (a[1] == QLatin1String("tieni")) std::getchar();
    int esito = 0;
    if (a[1] == QLatin1String("scrivi") && a.size() > 4) {
        const int n = a[4].toInt();
        db::ConnessionePtr c = qdGestioneTabelle::Connessione(QStringLiteral("dbEsercizio"));
        int scritte = 0;
        try {
            for (int i = 0; i < n; ++i) {
                c->BeginTrans();
                c->Execute(QStringLiteral("INSERT INTO MacroDettagli (IDMacro, Sequenza, Descrizione) "
                                          "SELECT MIN(ID), 0, ? FROM Macro"),
                           {vb::Variante(QStringLiteral("postazione %1 riga %2").arg(::getpid()).arg(i))});
                c->CommitTrans();
                ++scritte;
            }
        } catch (const vb::Errore& e) {
            riga(QStringLiteral("errore %1 %2").arg(e.Number()).arg(e.Description()));
            esito = 4;
        }
        riga(QStringLiteral("scritte %1").arg(scritte));
    }
    if (a[1] == QLatin1String("importi") && a.size() > 5) esito = importi(a[4], a[5]);
    if (a[1] == QLatin1String("xbrl")) esito = caricaXbrl();
    if (a[1] == QLatin1String("xml")) esito = caricaXml();
    if (a[1] == QLatin1String("bilancio")) esito = bilancio();
    if (a[1] == QLatin1String("eliminaesercizio") && a.size() > 4) {
        const bool fatto = mEliminazione::EliminaEsercizio(a[4], QStringLiteral("Elimina esercizio"));
        riga(fatto ? QStringLiteral("esercizio eliminato") : QStringLiteral("esercizio non eliminato"));
        esito = fatto ? 0 : 5;
    }
    mDittaInLinea::ChiudiDitta(true);
    MainModulo::ChiudiArchiviStudio();
    servizi::RegistraFinestraAttesa(nullptr);
    return esito;
}
