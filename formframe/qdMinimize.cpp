/*
 * Keeps a numbered record for each minimised window and shows it as a clickable icon at the bottom
 * of the main window. RiduciFormAIcona stores the record, then creates the icon; the two are tied
 * only by the number, which is part of the icon's object name. A click sends that number to
 * RipristinaForm, which puts the saved variables back, drops record and icon, and builds a new
 * window through the function registered under its name. Records, counter and registrations are
 * shared state of the whole program.
 */
#include "formframe/qdMinimize.h"

#include "archive/mDittaInLinea.h"
#include "formframe/RegistroFinestre.h"
#include "formframe/VariabiliGlobali.h"
#include "formframe/qdExplorerBar.h"
#include "platform/vb/Twips.h"

#include <QHash>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStatusBar>

Q_LOGGING_CATEGORY(logMinimizzati, "corvane.minimizzati")

namespace qdMinimize {

bool FlagCatena = false;

namespace {

QList<cFormMinimizzati>& registrati() {
    // Built at the first call, so it is ready even when used during the start-up of other static
    // objects.
    static QList<cFormMinimizzati> lista;
    return lista;
}
long g_conta = 0;

QHash<QString, CreaFinestra>& creatori() {
    static QHash<QString, CreaFinestra> c;
    return c;
}

QString nomeIcona(long indice) {
    return QStringLiteral("objFormImage") + QString::number(indice);
}

// The height the main window's status bar takes at its bottom.
int altezzaStato(QWidget* principale) {
    const auto* barra = principale->findChild<QStatusBar*>();
    // isVisibleTo gives the bar's height even while the main window itself is still hidden.
    return barra && barra->isVisibleTo(principale) ? barra->height() : 0;
}

}  // namespace

const QList<cFormMinimizzati>& MinimizzatiForm() {
    return registrati();
}

long ContaMinimizzati() {
    return g_conta;
}

QList<DatoGlobale> LeggiDatiGlobali(const QStringList& nomi) {
    QList<DatoGlobale> dati;
    const auto& variabili = qdVariabiliGlobali::Variabili();
    for (const QString& nome : nomi) {
        const auto valore = variabili.Valore(nome);
        if (!valore) {
            qCWarning(logMinimizzati) << "variabile globale" << nome << "inesistente: non viene conservata";
            continue;
        }
        dati.append({nome, *valore});
    }
    return dati;
}

void RiduciFormAIcona(const QString& nomeFinestra, const QString& titolo, long vista, long posizione,
                      long record, const QList<DatoGlobale>& datiGlobali) {
    const long n = ++g_conta;
    cFormMinimizzati r;
    // Drops three characters whatever they are, and RipristinaForm puts "frm" back: "frmSoci" is
    // kept as "Soci" and looked up as "frmSoci". A name with another prefix would not be found
    // again.
    r.NomeForm = nomeFinestra.mid(3);
    r.Indice = n;
    r.Visualizza = vista;
    r.Posizione = posizione;
    r.Record = record;
    for (const auto& d : datiGlobali) {
        // The two lists grow together, so the same position in both means the same variable. The
        // text supplies the name on restoring, the other list the value with its type.
        r.DatiGlobali << d.nome + u'=' + qdVariabiliGlobali::Testo(d.valore);
        r.ValoriGlobali << d.valore;
    }
    registrati().append(r);

    QWidget* principale = RegistroFinestre::Principale();
    // Without a main window the record and its number remain, with no icon.
    if (!principale) return;
    auto* icona = new ctlMinimize(principale);
    icona->setObjectName(nomeIcona(n));
    icona->move(0, principale->height() - icona->height() - altezzaStato(principale));
    icona->show();
    icona->Titolo(titolo);
    icona->Indice(n);
    icona->raise();
    QObject::connect(icona, &ctlMinimize::Cliccata, icona, [](long indice) { RipristinaForm(indice); });
    RiordinaIconeForm();
}

void RiordinaIconeForm() {
    QWidget* principale = RegistroFinestre::Principale();
    if (!principale) return;
    int top = principale->height() - altezzaStato(principale);
    int left = 0;
    // Goes in order of minimising; a record without an icon takes no space. With a window 1000
    // wide and icons 160 wide, six fit (960); a seventh would reach 1120, so it starts a new row
    // above.
    for (const auto& r : registrati()) {
        auto* icona = principale->findChild<ctlMinimize*>(nomeIcona(r.Indice));
        if (!icona) continue;
        icona->move(left, top - icona->height());
        left += icona->width();
        if (left + icona->width() > principale->width()) {
            left = 0;
            top -= icona->height();
        }
    }
}

void RegistraFinestra(const QString& nomeFinestra, CreaFinestra crea) {
    // An empty function withdraws the registration; a second one for the same name replaces the
    // first.
    if (crea)
        creatori().insert(nomeFinestra, std::move(crea));
    else
        creatori().remove(nomeFinestra);
}

bool RipristinaForm(long indice) {
    auto& lista = registrati();
    const auto it =
        std::find_if(lista.begin(), lista.end(), [&](const auto& r) { return r.Indice == indice; });
    if (it == lista.end()) return false;
    // A copy, because the erase below destroys the element and the restore still needs its data.
    const cFormMinimizzati r = *it;
    const auto crea = creatori().value(QStringLiteral("frm") + r.NomeForm);
    // Tested before anything changes, so record, icon and variables stay as they were.
    if (!crea) return false;
    // The variables the window kept, then the window as it was once its page is read.
    for (int i = 0; i < r.DatiGlobali.size(); ++i) {
        const QString& dato = r.DatiGlobali[i];
        // The first "=" ends the name, so one inside the value does no harm.
        const int uguale = static_cast<int>(dato.indexOf(u'='));
        if (uguale > 0) mDittaInLinea::ImpostaVariabile(dato.left(uguale), r.ValoriGlobali.value(i));
    }
    lista.erase(it);
    // deleteLater, because this normally runs inside the icon's own mouse event.
    if (QWidget* principale = RegistroFinestre::Principale())
        if (auto* icona = principale->findChild<ctlMinimize*>(nomeIcona(indice))) icona->deleteLater();
    QWidget* finestra = crea();
    if (!finestra) return false;
    if (auto* cornice = finestra->findChild<qdExplorerBar*>()) {
        // Connected before show(), so a signal sent while showing is not missed. The record is
        // captured by value, as the list no longer holds it.
        QPointer<qdExplorerBar> c(cornice);
        QObject::connect(cornice, &qdExplorerBar::Configurata, cornice, [c, r] {
            if (c) c->Ripristina(r.Visualizza, r.Posizione, r.Record);
        });
    }
    finestra->show();
    return true;
}

void SvuotaPerProve() {
    if (QWidget* principale = RegistroFinestre::Principale())
        for (const auto& r : registrati()) delete principale->findChild<ctlMinimize*>(nomeIcona(r.Indice));
    registrati().clear();
}

// --- the icon -------------------------------------------------------------------------------

ctlMinimize::ctlMinimize(QWidget* genitore) : QFrame(genitore) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    resize(twips::APixelX(2400), twips::APixelY(375));
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
}

void ctlMinimize::Titolo(const QString& titolo) {
    titolo_ = titolo;
    setToolTip(titolo);
    update();
}

void ctlMinimize::mouseReleaseEvent(QMouseEvent* evento) {
    // A release outside the icon does not count, so a press can be cancelled by dragging away.
    if (evento->button() == Qt::LeftButton && rect().contains(evento->position().toPoint())) {
        emit Cliccata(indice_);
        return;
    }
    QFrame::mouseReleaseEvent(evento);
}

void ctlMinimize::paintEvent(QPaintEvent* evento) {
    QFrame::paintEvent(evento);
    QPainter p(this);
    // Leaves the right end to the glyph: on an icon 160 wide with a frame of 1, the title takes
    // pixels 5 to 136 and the glyph starts at 142.
    const QRect area = contentsRect().adjusted(4, 0, -22, 0);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(area, Qt::AlignVCenter | Qt::AlignLeft,
               fontMetrics().elidedText(titolo_, Qt::ElideRight, area.width()));
    // The restore glyph: a small window at the right end.
    const QRect glifo(width() - 18, (height() - 10) / 2, 12, 10);
    p.drawRect(glifo);
    p.drawLine(glifo.left(), glifo.top() + 2, glifo.right(), glifo.top() + 2);
}

}  // namespace qdMinimize
