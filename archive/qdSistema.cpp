/*
 * Helpers for windows, special folders, paths, the single-instance start, column fitting and
 * folder picking, mostly thin layers over platform/os and Qt. At start IstanzaUnica takes the
 * process lock and connects its activation signal to AttivaIstanza, so a later start brings the
 * first one's window forward. The AdattaColonne overloads for views pass their header to the one
 * that does the sizing.
 */
#include "archive/qdSistema.h"

#include "archive/ServiziEsterni.h"
#include "classlib/SfogliaCartelle.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/IstanzaUnica.h"
#include "platform/vb/MsgBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QWidget>

namespace qdSistema {

void PosizionaFinestra(QWidget* finestra, bool sopraTutte) {
    if (!finestra) return;
    if (sopraTutte != finestra->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Visibility is read before the flag changes, because afterwards the window is hidden in
        // either case. A window that was hidden at the call stays hidden.
        const bool visibile = finestra->isVisible();
        finestra->setWindowFlag(Qt::WindowStaysOnTopHint, sopraTutte);
        if (visibile) finestra->show();  // changing the flags hides a window
    }
    finestra->move(0, 0);
    finestra->raise();
}

QString CartellaTemporanea() {
    return os::CartellaTemporanea();
}

QString CartellaWindows() {
    return os::CartellaWindows();
}

QString CartellaSistema() {
    return os::CartellaSistema();
}

QString TagliaNul(const QString& testo) {
    const int nul = testo.indexOf(QChar(0));
    return nul < 0 ? testo : testo.left(nul);
}

void AggiungiBarra(QString& percorso) {
    // Only trailing spaces are dropped, not tabs: "C:/dati  " becomes "C:/dati/". An empty or
    // blank path comes out as "/".
    int fine = percorso.size();
    while (fine > 0 && percorso[fine - 1] == u' ') --fine;
    percorso.truncate(fine);
    if (!percorso.endsWith(u'/') && !percorso.endsWith(u'\\')) percorso += u'/';
}

void AttivaIstanza(const QString& titoloFinestra) {
    QWidget* finestra = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isWindow() && w->windowTitle() == titoloFinestra) {
            finestra = w;
            break;
        }
    if (!finestra)
        if (servizi::Shell* shell = servizi::ShellProgramma()) finestra = shell->FinestraPrincipale();
    if (!finestra) return;
    finestra->showMaximized();
    finestra->raise();
    finestra->activateWindow();  // the desktop may refuse the focus; that is accepted
}

bool IstanzaUnica(const QString& titoloFinestra) {
    // Held for the life of the process: the lock goes with it.
    static os::IstanzaUnica* istanza = nullptr;
    // A repeated call in the process that holds the lock ends here, so the signal is not connected
    // a second time. After a failed attempt the same object is kept and tried again.
    if (istanza && istanza->Prima()) return true;
    if (!istanza) istanza = new os::IstanzaUnica(QStringLiteral("Corvane"), qApp);
    QString errore;
    if (istanza->Acquisisci(&errore)) {
        // The title is captured by value, since the handler outlives this call.
        QObject::connect(istanza, &os::IstanzaUnica::RichiestaAttivazione, istanza,
                         [titoloFinestra] { AttivaIstanza(titoloFinestra); });
        return true;
    }
    // Without a private temporary folder the program cannot run safely: say why, rather than
    // end without a word.
    if (os::CartellaTemporanea().isEmpty()) vb::MsgBox(errore, vb::vbCritical);
    return false;
}

void AdattaColonne(QHeaderView* intestazione) {
    if (!intestazione) return;
    for (int i = 0; i < intestazione->count(); ++i) {
        // The width the contents need, and never less than the header's own text.
        int larghezza = intestazione->sectionSizeHint(i);
        // The header's parent is the view that can measure the cells; a header standing alone is
        // sized by its own text.
        if (auto* vista = qobject_cast<QAbstractItemView*>(intestazione->parentWidget())) {
            const int contenuto = intestazione->orientation() == Qt::Horizontal ? vista->sizeHintForColumn(i)
                                                                                : vista->sizeHintForRow(i);
            // A view without a model answers -1 for its contents, and the maximum then keeps the
            // header's width.
            larghezza = qMax(larghezza, contenuto);
        }
        intestazione->resizeSection(i, larghezza);
    }
}

void AdattaColonne(QTreeView* elenco) {
    if (elenco) AdattaColonne(elenco->header());
}

void AdattaColonne(QTableView* tabella) {
    if (tabella) AdattaColonne(tabella->horizontalHeader());
}

bool EsisteFile(const QString& percorso) {
    return os::EsisteFile(percorso);
}

QString CercaFile(const QString& modello, int attributi) {
    return os::CercaFile(modello, attributi);
}

QString SfogliaCartella(QWidget* proprietario, const QString& iniziale, const QString& titolo) {
    QString errore;
    auto dialogo = com::Fabbrica::Crea<classlib::SfogliaCartelle>(&errore);
    if (!dialogo) {
        vb::MsgBox(QStringLiteral("Errore 429 ") + errore, vb::vbCritical, vb::TitoloProgramma());
        return {};
    }
    dialogo->setProprietario(proprietario);
    dialogo->setCartellaIniziale(iniziale);
    dialogo->setOpzione1(true);
    dialogo->setOpzione2(true);
    dialogo->setOpzione3(true);
    dialogo->setTitoloDialogo(titolo);
    QString scelta = dialogo->Mostra();
    // A cancelled dialog must leave before the separator is added, or it would come back as "/"
    // instead of empty.
    if (scelta.isEmpty()) return {};
    // Normalising comes first, so that only "/" has to be tested for at the end.
    scelta = os::NormalizzaPercorso(scelta);
    if (!scelta.endsWith(u'/')) scelta += u'/';
    return scelta;
}

}  // namespace qdSistema
