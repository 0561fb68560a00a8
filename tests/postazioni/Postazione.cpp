// One workstation on a shared data folder, as the program's archive layer runs it: the
// data folder read from this user's settings, the company put in line and opened, rows written
// in transactions. What the wait window would show goes to the standard output, one line each
// ("attesa: " + text), so that the two-workstation test reads what this user was told.
//   postazione apri <codice> <anno> [attesa massima in ms]
//   postazione scrivi <codice> <anno> <transazioni>
//   postazione tieni <codice> <anno>   (the company in line until a line or the end of the input)
//   postazione elimina <codice> -      (the deletion of the company, through the studio archives)
#include "archive/ServiziEsterni.h"
#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneTabelle.h"
#include "company/mEliminazione.h"
#include "platform/db/Database.h"
#include "platform/os/Cartelle.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"
#include "shell/MainModulo.h"
#include "shell/PercorsiArchivi.h"

#include <unistd.h>
#include <QApplication>
#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Corvane"));
    QApplication::setOrganizationName(QStringLiteral("Veltrano"));
    const QStringList a = QApplication::arguments();
    if (a.size() < 4) return 64;
    vb::ImpostaIntercettaMsgBox([](const QString& testo, int, const QString&) {
        riga(QStringLiteral("messaggio: ") + testo);
        return int(vb::vbOK);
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
    if (a[1] == QLatin1String("elimina")) {
        MainModulo::ApriArchiviStudio();
        const bool eliminata =
            mEliminazione::EliminaAzienda(codice, QStringLiteral("prova"), QStringLiteral("Elimina"));
        riga(eliminata ? QStringLiteral("eliminata") : QStringLiteral("non eliminata"));
        MainModulo::ChiudiArchiviStudio();
        return eliminata ? 0 : 5;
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
    mDittaInLinea::ChiudiDitta(true);
    servizi::RegistraFinestraAttesa(nullptr);
    return esito;
}
