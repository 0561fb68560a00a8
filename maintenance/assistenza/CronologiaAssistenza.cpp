/*
 * Reads the assistance log into display rows and shows them in a table. Leggi turns the sorted
 * records into a heading row for each practice followed by its messages; ModelloCronologia hands
 * the cells out by role, and DelegatoCronologia paints and measures them from those roles. A
 * heading keeps its text in a hidden column, and the delegate draws it over a span of the visible
 * ones. PreparaVista attaches the model and comes first; after each ModelloCronologia::Imposta,
 * AggiornaVista must run to lay spans and row heights again.
 */
#include "maintenance/assistenza/CronologiaAssistenza.h"

#include "archive/TabellaPercorsi.h"
#include "archive/qdGestioneTabelle.h"
#include "classlib/QDTooltip.h"
#include "platform/db/Database.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"

#include <QHeaderView>
#include <QPainter>
#include <QScopeGuard>
#include <QTableView>

namespace CronologiaAssistenza {

namespace {

// Space left round a cell's text and between picture and text; paint and sizeHint must use the
// same value, or rows come out too low or too high.
constexpr int kMargine = 3;
constexpr int kLatoImmagine = 16;

QColor colore(long vb) {
    return QDTooltip::ColoreVB(vb);
}

// Translates the Windows flags to Qt's: DT_VCENTER alone gives left and centred without wrapping,
// DT_WORDBREAK alone gives left, top and wrapped. DT_SINGLELINE cancels the wrapping.
int flagQt(int allineamento) {
    int f = Qt::AlignLeft;
    f |= (allineamento & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    if ((allineamento & DT_WORDBREAK) && !(allineamento & DT_SINGLELINE)) f |= Qt::TextWordWrap;
    return f;
}

}  // namespace

QFont FontPratica() {
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    f.setBold(true);
    return f;
}

// One pass over the sorted log: a change of protocol adds a practice row, and every record, the
// first of a practice included, adds a message row. An empty log gives no rows.
QVector<Riga> Leggi(bool* risposteAttese) {
    using namespace qdGestioneTabelle;
    const QString connessione = QStringLiteral("dbReadSupporto"),
                  recordset = QStringLiteral("rsReadSupporto");
    if (risposteAttese) *risposteAttese = false;
    QVector<Riga> righe;
    const bool aperta = EsisteConnessione(connessione);
    if (!aperta && !ApriDatabase(TabellaPercorsi::kSupporto, QStringLiteral("Supporto"), connessione))
        throw ErroreApertura();
    // Runs on every exit from here on, exceptions included, and closes the recordset before its
    // connection. Each step ignores its own errors, so a failure in the first does not skip the
    // second.
    const auto chiudi = qScopeGuard([&] {
        vb::IgnoraErrori("the recordset may not have opened", [&] {
            if (EsisteRecordset(recordset)) ChiudiRecordset(recordset);
        });
        vb::IgnoraErrori("closing what is open", [&] { ChiudiDatabase(connessione, false); });
    });
    // The grouping below needs a practice's records next to each other: the sort relies on them
    // sharing one DataUltimoMsg, Protocollo separates practices with equal dates, and ID keeps the
    // logged order.
    ApriRecordsetLegato(
        connessione,
        QStringLiteral("SELECT * FROM ServizioAssistenza WHERE Programma = 'Corvane' ORDER BY "
                       "DataUltimoMsg DESC, Protocollo DESC, ID"),
        {}, db::adOpenStatic, db::adLockBatchOptimistic, recordset);
    db::Recordset& rs = Recordset(recordset);
    QString protocollo, oggetto;
    bool primo = true;
    long sfondoPratica = kColoreMessaggioChiusa;
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString p = rs.Value(QStringLiteral("Protocollo")).Nz().CStr();
        const QString stato = rs.Value(QStringLiteral("Stato")).Nz().CStr();
        // The flag is needed because an empty first protocol would equal the initial empty string
        // and get no practice row.
        if (primo || p != protocollo) {
            primo = false;
            protocollo = p;
            oggetto = rs.Value(QStringLiteral("Oggetto")).Nz().CStr();
            // The state and subject of a practice come from its first record; those of later
            // records are not looked at.
            const bool apertaPratica = stato == QLatin1String("A");
            sfondoPratica = apertaPratica ? kColoreMessaggioAperta : kColoreMessaggioChiusa;
            if (apertaPratica && risposteAttese) *risposteAttese = true;
            Riga r;
            r.pratica = true;
            r.altezzaMinima = 25;
            r.celle[kProtocollo].testo = protocollo;
            r.celle[kOggetto].testo = oggetto;
            Cella& body = r.celle[kBody];
            // An open practice has no picture, and five spaces stand before its text; a closed one
            // shows the tick instead.
            body.testo =
                (apertaPratica ? QStringLiteral("     ") : QString()) + QStringLiteral("Oggetto: ") + oggetto;
            body.allineamento = DT_VCENTER;
            body.immagine = apertaPratica ? kNessuna : kChiusa;
            body.sfondo = apertaPratica ? kColoreAperta : kColoreChiusa;
            righe << r;
        }
        const bool inviata = rs.Value(QStringLiteral("Tipo")).Nz().CStr() == QLatin1String("I");
        Riga m;
        Cella& mittente = m.celle[kMittente];
        mittente.testo =
            inviata ? rs.Value(QStringLiteral("Utente")).Nz().CStr() : QStringLiteral("Assistenza");
        mittente.allineamento = DT_WORDBREAK;
        mittente.immagine = inviata ? kInviata : kRisposta;
        Cella& messaggio = m.celle[kMessaggio];
        // A null date leaves the first line empty, so the description still starts on the second.
        const vb::Variante data = rs.Value(QStringLiteral("DataOra"));
        messaggio.testo = (data.IsNull() ? QString() : vb::Format(data, QStringLiteral("dd/mm/yy hh:nn"))) +
                          u'\n' + rs.Value(QStringLiteral("Descrizione")).Nz().CStr();
        messaggio.allineamento = DT_WORDBREAK;
        Cella& allegato = m.celle[kAllegato];
        allegato.allineamento = DT_SINGLELINE | DT_WORD_ELLIPSIS;
        allegato.immagine = rs.Value(QStringLiteral("Allegati")).Nz(vb::Variante(false)).CBool()
                                ? kAllegatoImmagine
                                : kNessuna;
        for (int c = kMittente; c <= kAllegato; ++c) m.celle[c].sfondo = sfondoPratica;
        m.celle[kProtocollo].testo = protocollo;
        m.celle[kOggetto].testo = oggetto;
        righe << m;
    }
    return righe;
}

// Draws on a transparent ground so the row colour shows through. A number without a case, such as
// 1, gives an empty picture.
QPixmap ImmagineLista(int immagine) {
    QPixmap pm(kLatoImmagine, kLatoImmagine);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (immagine) {
        case kRisposta:  // an envelope coming in: green arrow on a letter
        case kInviata:   // a letter going out: blue arrow
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.setBrush(QColor(255, 250, 230));
            p.drawRect(QRectF(1.5, 4.5, 13, 9));
            p.drawLine(QPointF(1.5, 4.5), QPointF(8, 10));
            p.drawLine(QPointF(14.5, 4.5), QPointF(8, 10));
            p.setPen(QPen(immagine == kRisposta ? QColor(0, 140, 0) : QColor(0, 70, 200), 2));
            p.drawLine(QPointF(3, 1.5), QPointF(12, 1.5));
            break;
        case kAllegatoImmagine:  // a paper clip
            p.setPen(QPen(QColor(70, 70, 70), 1.4));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(4.5, 1.5, 6, 13), 3, 3);
            p.drawLine(QPointF(7.5, 4), QPointF(7.5, 11));
            break;
        case kChiusa:  // a tick: the practice is closed
            p.setPen(QPen(QColor(0, 130, 0), 2.2));
            p.drawLine(QPointF(2.5, 8.5), QPointF(6.5, 12.5));
            p.drawLine(QPointF(6.5, 12.5), QPointF(13.5, 3.5));
            break;
        default:
            break;
    }
    return pm;
}

// --- model ------------------------------------------------------------------------------

void ModelloCronologia::Imposta(QVector<Riga> righe) {
    beginResetModel();
    righe_ = std::move(righe);
    endResetModel();
}

int ModelloCronologia::rowCount(const QModelIndex& genitore) const {
    return genitore.isValid() ? 0 : int(righe_.size());
}

int ModelloCronologia::columnCount(const QModelIndex& genitore) const {
    return genitore.isValid() ? 0 : kColonne;
}

QVariant ModelloCronologia::data(const QModelIndex& indice, int ruolo) const {
    if (!indice.isValid() || indice.row() >= righe_.size() || indice.column() >= kColonne) return {};
    const Riga& r = righe_[indice.row()];
    const Cella& c = r.celle[indice.column()];
    switch (ruolo) {
        case Qt::DisplayRole:
            return c.testo;
        case Qt::BackgroundRole:
            // An invalid value for -1 lets the delegate fall back to the palette's base colour.
            return c.sfondo >= 0 ? QVariant(colore(c.sfondo)) : QVariant();
        case Qt::FontRole:
            return r.pratica ? QVariant(FontPratica()) : QVariant();
        case kRuoloAllineamento:
            return c.allineamento;
        case kRuoloPratica:
            return r.pratica;
        case kRuoloImmagine:
            return c.immagine;
        case Qt::DecorationRole:
            return c.immagine >= 0 ? QVariant(ImmagineLista(c.immagine)) : QVariant();
        default:
            return {};
    }
}

QVariant ModelloCronologia::headerData(int sezione, Qt::Orientation orientamento, int ruolo) const {
    if (orientamento != Qt::Horizontal || ruolo != Qt::DisplayRole) return {};
    if (sezione == kMittente) return QStringLiteral("Mittente");
    if (sezione == kMessaggio) return QStringLiteral("Messaggio");
    return QString();
}

// --- delegate ---------------------------------------------------------------------------

DelegatoCronologia::DelegatoCronologia(QTableView* vista) : QStyledItemDelegate(vista), vista_(vista) {}

// Paints in layers: cell colour, translucent selection, picture, then text in what room is left.
// Painter changes are enclosed by save and restore, since the view shares one painter among cells.
void DelegatoCronologia::paint(QPainter* p, const QStyleOptionViewItem& opzioni,
                               const QModelIndex& indice) const {
    const bool pratica = indice.data(ModelloCronologia::kRuoloPratica).toBool();
    // A practice row shows its "Body" over the visible columns it spans.
    const QModelIndex sorgente = pratica ? indice.sibling(indice.row(), kBody) : indice;
    const QRect area = opzioni.rect;
    p->save();
    const QVariant sfondo = sorgente.data(Qt::BackgroundRole);
    p->fillRect(area, sfondo.isValid() ? sfondo.value<QColor>() : opzioni.palette.base().color());
    if (opzioni.state & QStyle::State_Selected) {
        QColor evidenza = opzioni.palette.highlight().color();
        evidenza.setAlpha(60);
        p->fillRect(area, evidenza);
    }
    QRect testo = area.adjusted(kMargine, kMargine, -kMargine, -kMargine);
    const int immagine = sorgente.data(ModelloCronologia::kRuoloImmagine).toInt();
    const int allineamento = sorgente.data(ModelloCronologia::kRuoloAllineamento).toInt();
    if (immagine >= 0) {
        // The picture shrinks with the column: at 12 pixels wide the side is min(16, 10) = 10, and
        // a width below 2 gives 0.
        const int lato = qMin(kLatoImmagine, qMax(0, area.width() - 2));
        const int alto = (allineamento & (DT_VCENTER | DT_SINGLELINE))
                             ? area.top() + (area.height() - lato) / 2
                             : area.top() + kMargine;
        // The column is that of the painted cell, so a practice row's picture sits at the left
        // with its text after it.
        const int sinistra =
            indice.column() == kAllegato ? area.left() + (area.width() - lato) / 2 : testo.left();
        p->drawPixmap(QRect(sinistra, alto, lato, lato), ImmagineLista(immagine));
        testo.setLeft(sinistra + lato + kMargine);
    }
    const QString t = sorgente.data(Qt::DisplayRole).toString();
    if (!t.isEmpty() && testo.width() > 0) {
        p->setFont(pratica ? FontPratica() : opzioni.font);
        p->setPen(opzioni.palette.text().color());
        // Cut to one line with an ellipsis by hand, as drawText does not shorten text itself.
        if (allineamento & DT_SINGLELINE)
            p->drawText(testo, Qt::AlignLeft | Qt::AlignVCenter,
                        p->fontMetrics().elidedText(t, Qt::ElideRight, testo.width()));
        else
            p->drawText(testo, flagQt(allineamento), t);
    }
    p->restore();
}

// Measures a message cell at the current column width; practice rows and hidden columns give just
// the minimum. The font and flags are those paint uses for wrapped text, so the height measured
// fits the text drawn.
QSize DelegatoCronologia::sizeHint(const QStyleOptionViewItem& opzioni, const QModelIndex& indice) const {
    const bool pratica = indice.data(ModelloCronologia::kRuoloPratica).toBool();
    const int minima = pratica ? 25 : 18;
    const int larghezza = vista_ ? vista_->columnWidth(indice.column()) : opzioni.rect.width();
    if (pratica || indice.column() > kAllegato) return {larghezza, minima};
    // In a 90 pixel sender column with a picture, 90 - 6 - 19 leaves 65 for the text.
    int spazio = larghezza - 2 * kMargine;
    if (indice.data(ModelloCronologia::kRuoloImmagine).toInt() >= 0) spazio -= kLatoImmagine + kMargine;
    const QString t = indice.data(Qt::DisplayRole).toString();
    const QFontMetrics m(opzioni.font);
    // The rectangle is far taller than needed, so the text wraps by width only and its full height
    // is returned.
    const int altezza =
        t.isEmpty() || spazio <= 0
            ? 0
            : m.boundingRect(QRect(0, 0, spazio, 100000),
                             flagQt(indice.data(ModelloCronologia::kRuoloAllineamento).toInt()), t)
                  .height();
    return {larghezza, qMax(minima, altezza + 2 * kMargine)};
}

// The model goes in first, because column widths and hiding act on sections that exist only once
// the model gives the columns.
void PreparaVista(QTableView* vista, ModelloCronologia* modello) {
    vista->setModel(modello);
    // The view does not own its delegate; the parent given here is what deletes it.
    vista->setItemDelegate(new DelegatoCronologia(vista));
    vista->setSelectionBehavior(QAbstractItemView::SelectRows);
    vista->setSelectionMode(QAbstractItemView::SingleSelection);
    vista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vista->setWordWrap(true);
    vista->setShowGrid(false);
    vista->verticalHeader()->hide();
    vista->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    vista->horizontalHeader()->setStretchLastSection(false);
    vista->setColumnWidth(kMittente, 90);
    vista->setColumnWidth(kMessaggio, 366);
    vista->setColumnWidth(kAllegato, 12);
    for (int c = kProtocollo; c < kColonne; ++c) vista->setColumnHidden(c, true);
}

void AggiornaVista(QTableView* vista) {
    auto* modello = qobject_cast<ModelloCronologia*>(vista->model());
    if (!modello) return;
    // Spans are kept by the view under row numbers, not by the model, so those laid for the
    // earlier rows must go first.
    vista->clearSpans();
    for (int r = 0; r < modello->rowCount(); ++r)
        if (modello->Righe()[r].pratica) vista->setSpan(r, kMittente, 1, kAllegato + 1);
    vista->resizeRowsToContents();
}

}  // namespace CronologiaAssistenza
