/*
 * Turns the visible windows into flat lists of items and writes them as JSON on request. Raccolta
 * walks a window's widgets depth first and appends an item for each widget, entry, tab, row or
 * table cell; padre and colpito are positions in that same list, so items may be appended but not
 * moved or removed. A timer in Richiesta looks for the request file, calls Controlli for each
 * window, adds the page elements as the scripts answer, and writes when the last answer or the
 * time limit comes. It reads widgets directly, so it has to run on the GUI thread.
 */
#include "shell/MappaFinestre.h"

#include "platform/web/Navigatore.h"
#include "shell/TestiInVista.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

namespace mappa {
namespace {

// The same limit holds for the table cells of a text view, counted over all its tables together.
constexpr int kRighe = 300;  // the most rows listed per view

// Global coordinates let rectangles of different widgets be compared and intersected.
QRect globale(const QWidget* w, const QRect& locale) {
    return QRect(w->mapToGlobal(locale.topLeft()), locale.size());
}

// The first matching class wins. Multi-line editors are cut to 120 characters, and a widget of no
// listed class has a text only when it is a window, its title.
QString testoDi(const QWidget* w) {
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
        if (b->text().isEmpty())
            if (auto* t = qobject_cast<const QToolButton*>(w); t && t->defaultAction())
                return t->defaultAction()->text();
        return b->text();
    }
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) return s->text();
    if (auto* t = qobject_cast<const QTextEdit*>(w)) return t->toPlainText().left(120);
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText().left(120);
    return w->isWindow() ? w->windowTitle() : QString();
}

// These words go into the JSON and are also compared by daPuntare, so a word changed here has to
// change there too.
QString genereDi(const QWidget* w) {
    if (qobject_cast<const QAbstractButton*>(w)) return QStringLiteral("pulsante");
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return QStringLiteral("campo");
    if (qobject_cast<const QAbstractItemView*>(w)) return QStringLiteral("elenco");
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text().trimmed().isEmpty() ? QString() : QStringLiteral("scritta");
    if (qobject_cast<const QWebEngineView*>(w)) return QStringLiteral("pagina");
    if (qobject_cast<const QTabBar*>(w)) return QStringLiteral("schede");
    if (qobject_cast<const QProgressBar*>(w)) return QStringLiteral("barra");
    return {};
}

// The items a person points at: buttons, fields, lists, pages and tabs, menu and toolbar
// entries, list rows and page elements.
bool daPuntare(const Voce& v) {
    // Without a part in view there is no centre to probe.
    if (v.visibile.isEmpty()) return false;
    if (v.tipo == QLatin1String("voce") || v.tipo == QLatin1String("riga") ||
        v.tipo == QLatin1String("elemento"))
        return true;
    static const QStringList generi{QStringLiteral("pulsante"), QStringLiteral("campo"),
                                    QStringLiteral("elenco"), QStringLiteral("pagina"),
                                    QStringLiteral("schede")};
    // Of the widgets, labels, progress bars and those without a genere stay out.
    return v.tipo == QLatin1String("controllo") && generi.contains(v.genere);
}

// The widgets of a window's list by their index.
QHash<const QWidget*, int> indici(const QList<Voce>& voci) {
    // Items without a widget of their own (rows, tabs, actions, table cells) get no key, but they
    // still count in the positions.
    QHash<const QWidget*, int> r;
    for (int i = 0; i < voci.size(); ++i)
        if (voci[i].widget) r.insert(voci[i].widget, i);
    return r;
}

// What the pointer reaches at the centre of the item's part in view (Voce::colpito); for a
// row, at its cells' centres, where anything but its list counts (lista: the list's widget).
void colpisci(Voce& v, const QHash<const QWidget*, int>& indici, const QWidget* lista = nullptr) {
    const QWidget* w = QApplication::widgetAt(v.visibile.center());
    // A list normally answers through its viewport, which isAncestorOf accepts. The first cell
    // where something else answers replaces the row's centre, and a null answer counts as
    // something else too. If the list takes all the cells, the widget found at the centre stands.
    if (lista)
        for (const QPoint& centro : v.celle) {
            const QWidget* cella = QApplication::widgetAt(centro);
            if (cella != lista && !(cella && lista->isAncestorOf(cella))) {
                w = cella;
                break;
            }
        }
    // A widget of another window is not among the keys and gives -1, as does no widget at all;
    // only then is colpitoFuori filled in.
    v.colpito = w ? int(indici.value(w, -1)) : -1;
    if (v.colpito >= 0) return;
    v.colpitoFuori = !w ? QStringLiteral("nulla")
                        : QStringLiteral("%1 (%2) in \"%3\"")
                              .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()),
                                   w->window()->windowTitle());
}

// Works on the caller's list by reference, so that list must outlive it.
class Raccolta {
  public:
    explicit Raccolta(QList<Voce>& voci) : voci_(voci) {}

    // vista is what the ancestors leave in view. Each level intersects it with its own rectangle
    // and hands the result down, so one step per level is enough: with a parent in view from x 0
    // to 99, a child at x 80 and 50 wide keeps 80 to 99, a width of 20. A widget wholly out of
    // view is still listed, with an empty visibile.
    void Widget(QWidget* w, int padre, const QRect& vista, bool scorrevole) {
        Voce v;
        v.tipo = w->isWindow() ? QStringLiteral("finestra") : QStringLiteral("controllo");
        v.classe = QString::fromLatin1(w->metaObject()->className());
        v.nome = w->objectName();
        v.testo = testoDi(w);
        v.genere = genereDi(w);
        v.rettangolo = globale(w, w->rect());
        v.visibile = v.rettangolo & vista;
        v.abilitato = w->isEnabled();
        v.padre = padre;
        v.scorrevole = scorrevole;
        v.widget = w;
        v.fuoco = w == QApplication::focusWidget();
        // The bool becomes 0 or 1; a button that is not checkable keeps the default -1.
        if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable()) v.spuntato = b->isChecked();
        if (!v.visibile.isEmpty())
            if (auto t = TestiInVista::Campo(w)) v.tagli << *t;
        if (auto* t = qobject_cast<QToolButton*>(w); t && t->defaultAction() && v.nome.isEmpty())
            v.nome = t->defaultAction()->objectName();
        if (w->isWindow()) {
            // Asked of windows only: winId on a child widget would turn it into a native window
            // and so change the program being observed.
            v.idFinestra = w->winId();
            v.attiva = w->isActiveWindow();
            v.modale = w->isModal();
        }
        // The position is taken before the append and used from here on in place of a reference,
        // because later appends can move the items in memory.
        const int io = int(voci_.size());
        voci_.append(v);

        if (auto* m = qobject_cast<QMenuBar*>(w))
            Azioni(
                m->actions(), io, v.visibile, [m](QAction* a) { return m->actionGeometry(a); }, m);
        if (auto* m = qobject_cast<QMenu*>(w))
            Azioni(
                m->actions(), io, v.visibile, [m](QAction* a) { return m->actionGeometry(a); }, m);
        // Tabs are painted by the bar and are not widgets, so the walk over the children would not
        // find them. The name is the tab's position from 0, and spuntato marks the current one.
        if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) {
                Voce s;
                s.tipo = QStringLiteral("voce");
                s.classe = QStringLiteral("tab");
                s.nome = QString::number(i);
                s.testo = t->tabText(i);
                s.rettangolo = globale(t, t->tabRect(i));
                s.visibile = s.rettangolo & v.visibile;
                s.abilitato = t->isTabEnabled(i);
                s.spuntato = t->currentIndex() == i;
                s.padre = io;
                voci_.append(s);
            }
        // Only what lies in the viewport moves when scrolling; the area's own scroll bars stay in
        // place. The flag therefore starts at the viewport and passes to everything below it.
        QWidget* contenuto = nullptr;
        if (auto* a = qobject_cast<QAbstractScrollArea*>(w)) contenuto = a->viewport();
        if (auto* vista2 = qobject_cast<QAbstractItemView*>(w)) Righe(vista2, io);
        if (auto* testo = qobject_cast<QTextEdit*>(w)) Celle(testo, io);

        for (QObject* o : w->children()) {
            auto* c = qobject_cast<QWidget*>(o);
            // A dialog or popup owned by a widget is a window of its own and gets its own list
            // from topLevelWidgets; followed here as well, it would appear twice.
            if (!c || c->isWindow() || !c->isVisible()) continue;
            Widget(c, io, v.visibile, scorrevole || (contenuto && c == contenuto));
        }
    }

  private:
    // The geometry comes in as a function because QMenuBar and QMenu each have actionGeometry but
    // no common base that declares it.
    template <class Geometria>
    void Azioni(const QList<QAction*>& azioni, int padre, const QRect& vista, Geometria geometria,
                QWidget* w) {
        for (QAction* a : azioni) {
            if (!a->isVisible() || a->isSeparator()) continue;
            const QRect r = geometria(a);
            // An entry without a rectangle has no place on the widget, so there is nothing to
            // point at.
            if (r.isEmpty()) continue;
            Voce s;
            s.tipo = QStringLiteral("voce");
            s.classe = QStringLiteral("azione");
            s.nome = a->objectName();
            // An entry that opens a submenu often has its name on the menu and not on the action.
            if (s.nome.isEmpty() && a->menu()) s.nome = a->menu()->objectName();
            s.testo = a->text();
            s.rettangolo = globale(w, r);
            s.visibile = s.rettangolo & vista;
            s.abilitato = a->isEnabled();
            if (a->isCheckable()) s.spuntato = a->isChecked();
            s.padre = padre;
            voci_.append(s);
        }
    }

    // Adds an item per row, made from the model and the view's geometry, since cells are not
    // widgets. Without a model there is nothing to list.
    void Righe(QAbstractItemView* v, int padre) {
        QAbstractItemModel* m = v->model();
        if (!m) return;
        // Worked out once and kept as a copy, because riga appends to voci_ and may move the
        // parent item.
        const QRect vista = globale(v->viewport(), v->viewport()->rect()) & voci_[padre].visibile;
        auto riga = [&](const QModelIndex& i) {
            QRect r;
            QStringList testi;
            QList<QPoint> celle;
            QList<TestiInVista::Taglio> tagli;
            // All columns count for the rectangle, the centres and the cut texts; only the row's
            // text stops after four columns.
            for (int c = 0; c < m->columnCount(i.parent()); ++c) {
                const QModelIndex cella = i.siblingAtColumn(c);
                const QRect rc = v->visualRect(cella);
                r |= rc;
                if (testi.size() < 4) testi << cella.data().toString();
                const QRect inVista = globale(v->viewport(), rc) & vista;
                // The centre is that of the part in view, so a cell half hidden by the edge is
                // still probed at a point that can be reached.
                if (!inVista.isEmpty()) celle << inVista.center();
                if (!inVista.isEmpty() && vista.contains(vista.center().x(), inVista.center().y()))
                    if (auto t = TestiInVista::Cella(v, cella, vista)) tagli << *t;
            }
            Voce s;
            s.tipo = QStringLiteral("riga");
            s.classe = QStringLiteral("riga");
            // The number within the row's parent, so in a tree rows of different branches can
            // share a name.
            s.nome = QString::number(i.row());
            s.testo = testi.join(QStringLiteral(" | "));
            s.rettangolo = globale(v->viewport(), r);
            s.visibile = s.rettangolo & vista;
            // A row with a check box tells its state, any other whether it is selected.
            const QVariant spunta = i.data(Qt::CheckStateRole);
            // A partly checked box gives 0, as only Qt::Checked gives 1.
            s.spuntato = spunta.isValid() ? int(spunta.toInt() == Qt::Checked)
                                          : int(v->selectionModel() &&
                                                v->selectionModel()->isRowSelected(i.row(), i.parent()));
            s.padre = padre;
            s.scorrevole = true;
            s.celle = celle;
            s.tagli = tagli;
            voci_.append(s);
        };
        if (auto* albero = qobject_cast<QTreeView*>(v)) {
            // The walk starts at the model's first row, wherever the tree is scrolled, and
            // indexBelow then follows the rows as displayed, entering open branches and passing
            // over closed ones.
            QModelIndex i = m->index(0, 0);
            for (int n = 0; i.isValid() && n < kRighe; ++n, i = albero->indexBelow(i)) riga(i);
            return;
        }
        // The rows from the first in view (a long list scrolled far down shows its own), and
        // the current one wherever it stands.
        const int primaInVista = qMax(0, v->indexAt(QPoint(0, 0)).row());
        // In an empty view indexAt gives row -1, which qMax has turned into 0; here -1 stands for
        // no current row.
        const int corrente = v->currentIndex().isValid() ? v->currentIndex().row() : -1;
        for (int r = primaInVista; r < m->rowCount() && r < primaInVista + kRighe; ++r) riga(m->index(r, 0));
        // With row 1000 first in view, rows 1000 to 1299 are listed. A current row 5 is then added
        // after them, while 1100 is already there and is not repeated. The rows in the list are
        // thus not always in ascending order.
        if (corrente >= 0 && (corrente < primaInVista || corrente >= primaInVista + kRighe))
            riga(m->index(corrente, 0));
    }

    // The cells of the tables of a text view, as its document lays them out.
    void Celle(QTextEdit* t, int padre) {
        QTextDocument* d = t->document();
        const QRect vista = globale(t->viewport(), t->viewport()->rect()) & voci_[padre].visibile;
        // The layout gives document coordinates; taking the scroll position away turns them into
        // viewport coordinates.
        const QPoint scorrimento(t->horizontalScrollBar()->value(), t->verticalScrollBar()->value());
        QList<QTextTable*> tabelle;
        // A std::function, because the lambda has to call itself by name. A table comes before the
        // tables nested in it, and this order gives the first number in a cell's name.
        const std::function<void(QTextFrame*)> raccogli = [&](QTextFrame* cornice) {
            for (QTextFrame* f : cornice->childFrames()) {
                if (auto* tab = qobject_cast<QTextTable*>(f)) tabelle << tab;
                raccogli(f);
            }
        };
        raccogli(d->rootFrame());
        int n = 0;
        for (int i = 0; i < tabelle.size(); ++i)
            for (int r = 0; r < tabelle[i]->rows(); ++r)
                for (int c = 0; c < tabelle[i]->columns() && n < kRighe; ++c) {
                    const QTextTableCell cella = tabelle[i]->cellAt(r, c);
                    // cellAt returns the same merged cell for every position it covers. Only its
                    // top left position passes: for a cell over columns 0 and 1, position 1 gives
                    // back column 0 and is skipped.
                    if (cella.row() != r || cella.column() != c) continue;
                    QStringList testi;
                    QRectF area;
                    for (QTextFrame::iterator it = cella.begin(); !it.atEnd(); ++it) {
                        const QTextBlock b = it.currentBlock();
                        // The iterator also stops at frames inside the cell, where there is no
                        // valid block. The text of a nested table thus stays out of the outer cell
                        // and is listed with its own cells.
                        if (!b.isValid()) continue;
                        testi << b.text();
                        area |= d->documentLayout()->blockBoundingRect(b);
                    }
                    Voce s;
                    s.tipo = QStringLiteral("cella");
                    s.classe = QStringLiteral("cella");
                    s.nome = QStringLiteral("%1,%2,%3").arg(i).arg(r).arg(c);
                    s.testo = testi.join(u'\n');
                    // A cell laid out at y 500 in a view scrolled by 480 lands at 20 in the
                    // viewport. toAlignedRect rounds outwards, so no fraction of the text is lost.
                    s.rettangolo = globale(t->viewport(), area.toAlignedRect().translated(-scorrimento));
                    s.visibile = s.rettangolo & vista;
                    s.padre = padre;
                    s.scorrevole = true;
                    voci_.append(s);
                    ++n;
                }
    }

    QList<Voce>& voci_;
};

// The keys in the first group are always written; those inserted below appear only when they hold
// something, so a reader has to take a missing key as the default.
QJsonObject json(const Voce& v) {
    auto rett = [](const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; };
    QJsonObject o{{"tipo", v.tipo},
                  {"classe", v.classe},
                  {"nome", v.nome},
                  {"testo", v.testo},
                  {"rettangolo", rett(v.rettangolo)},
                  {"visibile", rett(v.visibile)},
                  {"abilitato", v.abilitato},
                  {"spuntato", v.spuntato},
                  {"padre", v.padre}};
    if (v.scorrevole) o.insert("scorrevole", true);
    if (v.fuoco) o.insert("fuoco", true);
    // -1 is a real answer (something outside this list was hit) and is written; only -2, not
    // asked, is left out.
    if (v.colpito > -2) o.insert("colpito", v.colpito);
    if (!v.colpitoFuori.isEmpty()) o.insert("colpitoFuori", v.colpitoFuori);
    if (v.libero >= 0) o.insert("libero", v.libero);
    if (!v.genere.isEmpty()) o.insert("genere", v.genere);
    if (!v.tagli.isEmpty()) {
        QJsonArray t;
        for (const auto& [intero, visto] : v.tagli) t.append(QJsonArray{intero, visto});
        o.insert("tagli", t);
    }
    if (v.tipo == QLatin1String("finestra")) {
        // Written as text, because a reader that keeps JSON numbers as doubles would lose digits
        // above 2^53.
        o.insert("id", QString::number(v.idFinestra));
        o.insert("attiva", v.attiva);
        o.insert("modale", v.modale);
    }
    return o;
}

// The elements a person can point at in a page: links, buttons, fields and anything with an
// id or a click handler, in view and shown; each as [tag, id, text, x, y, w, h, checked, free]:
// free, for an element a person clicks, tells whether the element the page finds at its
// centre is that element or inside it (1) or another (0); -1 for the others.
const char* const kScriptElementi = R"JS(
(function () {
  var r = [];
  var el = document.querySelectorAll('a,button,input,select,textarea,label,[onclick],[id]');
  for (var i = 0; i < el.length && r.length < 400; i++) {
    var e = el[i], b = e.getBoundingClientRect();
    if (b.width < 1 || b.height < 1) continue;
    if (b.bottom < 0 || b.right < 0 || b.top > innerHeight || b.left > innerWidth) continue;
    if (getComputedStyle(e).visibility == 'hidden') continue;
    var t = (e.innerText || e.value || '').trim().slice(0, 120);
    var s = e.type == 'checkbox' || e.type == 'radio' ? (e.checked ? 1 : 0) : -1;
    var l = -1;
    if (/^(A|BUTTON|INPUT|SELECT|TEXTAREA|LABEL)$/.test(e.tagName) || e.hasAttribute('onclick')) {
      var x = Math.max(b.left, 0) + (Math.min(b.right, innerWidth) - Math.max(b.left, 0)) / 2;
      var y = Math.max(b.top, 0) + (Math.min(b.bottom, innerHeight) - Math.max(b.top, 0)) / 2;
      var h = document.elementFromPoint(x, y);
      l = h && e.contains(h) ? 1 : 0;
    }
    r.push([e.tagName.toLowerCase(), e.id || '', t, b.left, b.top, b.width, b.height, s, l]);
  }
  return JSON.stringify(r);
})()
)JS";

// Serves one request at a time. It needs no Q_OBJECT, since it declares no signals or slots of its
// own and connects through a member pointer; its timer is its child and ends with it.
class Richiesta : public QObject {
  public:
    Richiesta(const QString& file, QObject* genitore) : QObject(genitore), file_(file) {
        auto* t = new QTimer(this);
        connect(t, &QTimer::timeout, this, &Richiesta::Controlla);
        t->start(25);
    }

  private:
    void Controlla() {
        // The request file stays in place until Scrivi, so the ticks that come while pages are
        // still answering would find it again; inCorso_ keeps them from starting a second round.
        if (inCorso_ || !QFile::exists(file_ + QStringLiteral(".chiedi"))) return;
        inCorso_ = true;
        // "widget" asks for the widgets alone, without waiting for the pages' answers; "punti"
        // for what the pointer reaches at each item.
        QFile chiesta(file_ + QStringLiteral(".chiedi"));
        // simplified also removes a line end, so "widget" followed by a newline still matches. An
        // empty or unreadable request yields neither word and so asks for the map with pages and
        // without probing.
        const QList<QByteArray> parole = chiesta.open(QIODevice::ReadOnly)
                                             ? chiesta.readAll().simplified().split(' ')
                                             : QList<QByteArray>{};
        const bool pagine = !parole.contains("widget");
        const bool punti = parole.contains("punti");
        // Shared, because the page answers arrive after this method has returned.
        auto finestre = std::make_shared<QList<QJsonArray>>();
        // Counts the open answers plus one for this method itself, so that an early answer cannot
        // bring it to 0 while windows are still being visited. With two pages it rises from 1 to
        // 3, falls to 2 at the closing fine() and reaches 0 with the second answer, which writes.
        auto attese = std::make_shared<int>(1);
        QPointer<Richiesta> io(this);
        auto fine = [io, finestre, attese] {
            if (--*attese == 0 && io) io->Scrivi(*finestre);
        };
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible()) continue;
            const QList<Voce> voci = Controlli(w, punti);
            // The answers use this copy later; its pointers serve only as keys compared by address
            // and are not followed.
            const QHash<const QWidget*, int> widget = punti ? indici(voci) : QHash<const QWidget*, int>{};
            QJsonArray a;
            for (const Voce& v : voci) a.append(json(v));
            if (!a.isEmpty()) {
                // The waits for the pages so far, on the window's own item.
                const web::Navigatore::ContoAttese conto = web::Navigatore::Attese();
                QJsonObject finestra = a.at(0).toObject();
                finestra.insert(QStringLiteral("attese"), conto.attese);
                finestra.insert(QStringLiteral("annidate"), conto.annidate);
                finestra.insert(QStringLiteral("scadute"), conto.scadute);
                finestra.insert(QStringLiteral("lente"), conto.lente);
                a.replace(0, finestra);
            }
            // The window's place in finestre, fixed now so that a late answer adds its elements to
            // the right array, whatever order the pages answer in.
            const int n = int(finestre->size());
            finestre->append(a);
            for (QWebEngineView* vista : w->findChildren<QWebEngineView*>()) {
                if (!pagine || !vista->isVisible() || !vista->page()) continue;
                int padre = -1;
                for (int i = 0; i < voci.size(); ++i)
                    if (voci[i].rettangolo == globale(vista, vista->rect()) &&
                        voci[i].classe == "QWebEngineView")
                        padre = i;
                // Without a matching item the area is empty, so the page's elements are listed
                // with padre -1 and no part in view.
                const QRect area = padre >= 0 ? voci[padre].visibile : QRect();
                const QPoint origine = vista->mapToGlobal(QPoint(0, 0));
                const double zoom = vista->zoomFactor();
                // Counted before the script is started, so that its answer finds its own share in
                // the counter.
                ++*attese;
                vista->page()->runJavaScript(
                    QString::fromLatin1(kScriptElementi),
                    [finestre, n, padre, area, origine, zoom, fine, punti, widget](const QVariant& risposta) {
                        // An answer that is not valid JSON gives an empty array: no elements are
                        // added, but fine() below is still reached and the count stays right.
                        const QJsonArray elementi =
                            QJsonDocument::fromJson(risposta.toString().toUtf8()).array();
                        for (const QJsonValue& e : elementi) {
                            const QJsonArray x = e.toArray();
                            Voce v;
                            v.tipo = QStringLiteral("elemento");
                            v.classe = x.at(0).toString();
                            v.nome = x.at(1).toString();
                            v.testo = x.at(2).toString();
                            // The script measures in CSS pixels from the page's visible corner. A
                            // left of 100 at zoom 1.5 in a view whose corner is at x 200 gives 200
                            // + 150 = 350 on the screen.
                            v.rettangolo =
                                QRect(origine.x() + int(x.at(3).toDouble() * zoom),
                                      origine.y() + int(x.at(4).toDouble() * zoom),
                                      int(x.at(5).toDouble() * zoom), int(x.at(6).toDouble() * zoom));
                            v.visibile = v.rettangolo & area;
                            v.spuntato = x.at(7).toInt();
                            v.padre = padre;
                            if (punti && daPuntare(v)) {
                                // Probed when the answer arrives, so it shows what lies over the
                                // page at that moment and not when the request was read.
                                colpisci(v, widget);
                                v.libero = x.at(8).toInt(-1);
                            }
                            (*finestre)[n].append(json(v));
                        }
                        fine();
                    });
            }
        }
        // A page that does not answer (still loading, or gone) does not hold the map back.
        QTimer::singleShot(1500, this, [attese, io, finestre] {
            // A request already written has its counter at 0, so its timer does nothing even if a
            // newer request has set inCorso_ again. Otherwise the counter goes far below zero
            // before the write: late answers only lower it further, never meet 0 and cannot write
            // a second time.
            if (*attese > 0 && io && io->inCorso_) {
                *attese = -1000;
                io->Scrivi(*finestre);
            }
        });
        // Gives back this method's own share; when no page was asked, the map is written right
        // here.
        fine();
    }

    void Scrivi(const QList<QJsonArray>& finestre) {
        QJsonArray tutte;
        for (const QJsonArray& f : finestre) tutte.append(f);
        QSaveFile f(file_);
        if (f.open(QIODevice::WriteOnly)) {
            // QSaveFile writes to a temporary file and puts it in place at commit, so a reader
            // never meets half a map.
            f.write(QJsonDocument(tutte).toJson(QJsonDocument::Compact));
            f.commit();
        }
        // Removed only after the commit, so whoever waits for the request to vanish does not read
        // the map too early. If it stayed, the next tick would take it as a new request.
        QFile::remove(file_ + QStringLiteral(".chiedi"));
        inCorso_ = false;
    }

    QString file_;
    bool inCorso_ = false;
};

}  // namespace

QList<Voce> Controlli(QWidget* finestra, bool punti) {
    QList<Voce> voci;
    if (!finestra) return voci;
    // The outermost limit of the view: parts of the window beyond its screen do not count as
    // visible.
    QRect schermo = finestra->screen() ? finestra->screen()->geometry() : QRect();
    Raccolta(voci).Widget(finestra, -1, schermo, false);
    if (punti) {
        // Probing waits until the walk is over, because the widget hit may come later in the list
        // than the item it covers.
        const QHash<const QWidget*, int> widget = indici(voci);
        for (Voce& v : voci)
            if (daPuntare(v))
                colpisci(v, widget,
                         v.tipo == QLatin1String("riga") && v.padre >= 0 ? voci[v.padre].widget : nullptr);
    }
    return voci;
}

// Needs the application object, which becomes the owner of the Richiesta and deletes it at the
// end. Each call with the variable set starts another one, so one call is enough.
void AvviaSeRichiesta() {
    const QString file = qEnvironmentVariable("CORVANE_MAPPA_FINESTRE");
    if (file.isEmpty() || !QCoreApplication::instance()) return;
    new Richiesta(file, QCoreApplication::instance());
}

}  // namespace mappa
