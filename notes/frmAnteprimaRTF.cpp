#include "notes/frmAnteprimaRTF.h"

#include "platform/rtf/LettoreRtf.h"
#include "platform/vb/PosizioneFinestra.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSegno = QStringLiteral(" ...");

// True when the laid-out paragraph stands on one line within its width.
bool staSuUnaRiga(const QTextBlock& b) {
    const QTextLayout* l = b.layout();
    if (!l || l->lineCount() == 0) return true;
    if (l->lineCount() > 1) return false;
    const QTextLine riga = l->lineAt(0);
    return riga.naturalTextWidth() <= riga.width() + 0.01;
}

void collectTables(QTextFrame* cornice, QList<QTextTable*>& tabelle) {
    for (QTextFrame* f : cornice->childFrames()) {
        if (auto* t = qobject_cast<QTextTable*>(f)) tabelle.append(t);
        collectTables(f, tabelle);
    }
}

// The advance of each character of the paragraph in its own format.
QList<qreal> avanzamenti(const QTextBlock& b) {
    QList<qreal> r;
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment f = it.fragment();
        const QFontMetricsF m(f.charFormat().font());
        const QString t = f.text();
        for (QChar c : t) r.append(m.horizontalAdvance(c));
    }
    return r;
}

// Cuts the paragraph to its first n characters (trailing blanks dropped) and the marker in
// the format of the last one kept.
void tronca(QTextDocument& doc, const QTextBlock& b, int n) {
    const QString testo = b.text();
    while (n > 0 && testo.at(n - 1).isSpace()) --n;
    QTextCursor c(&doc);
    c.setPosition(b.position() + n);
    c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    QTextCharFormat formato = c.charFormat();
    if (n == 0) {
        QTextCursor primo(&doc);
        primo.setPosition(b.position() + 1);
        formato = primo.charFormat();
    }
    c.removeSelectedText();
    c.insertText(kSegno, formato);
}

}  // namespace

frmAnteprimaRTF::frmAnteprimaRTF(QWidget* genitore) : QDialog(genitore) {
    setObjectName(QStringLiteral("frmAnteprimaRTF"));
    setWindowTitle(QStringLiteral("Anteprima"));
    setModal(true);
    resize(720, 520);
    rtf = new QTextBrowser(this);
    rtf->setObjectName(QStringLiteral("rtf"));
    rtf->setReadOnly(true);
    rtf->setTextInteractionFlags(Qt::NoTextInteraction);
    rtf->setContextMenuPolicy(Qt::NoContextMenu);
    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setDefault(true);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(rtf, 1);
    auto* pulsanti = new QHBoxLayout;
    pulsanti->setContentsMargins(8, 4, 8, 8);
    pulsanti->addStretch(1);
    pulsanti->addWidget(cmdChiudi);
    l->addLayout(pulsanti);
    // Whatever selects (select-all included), nothing stays selected.
    connect(rtf, &QTextEdit::selectionChanged, this, [this] {
        QTextCursor c = rtf->textCursor();
        if (!c.hasSelection()) return;
        c.clearSelection();
        rtf->setTextCursor(c);
    });
}

frmAnteprimaRTF::~frmAnteprimaRTF() = default;

QFont frmAnteprimaRTF::CaratterePredefinito() {
    QFont f;
    f.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"),
                   QStringLiteral("Nimbus Roman"), QStringLiteral("serif")});
    f.setPointSize(12);
    return f;
}

void frmAnteprimaRTF::Prepara(const QByteArray& testo, const QString& titolo) {
    auto* nuovo = new QTextDocument(this);
    // The text a document writes in no font of its own shows as the word processor prints it.
    nuovo->setDefaultFont(CaratterePredefinito());
    rtf::Leggi(testo, *nuovo);
    accorciamenti_ = AdattaCelleTabella(*nuovo);
    rtf->setDocument(nuovo);
    delete documento_;
    documento_ = nuovo;
    rtf->moveCursor(QTextCursor::Start);
    setWindowTitle(titolo);
}

void frmAnteprimaRTF::Visualizza(const QByteArray& testo, const QString& titolo) {
    Prepara(testo, titolo);
    vb::CentraSulProprietario(this, parentWidget());
    exec();
}

QList<cTruncate> frmAnteprimaRTF::AdattaCelleTabella(QTextDocument& doc) {
    QList<cTruncate> record;
    QList<QTextTable*> tabelle;
    collectTables(doc.rootFrame(), tabelle);
    if (tabelle.isEmpty()) return record;
    // A page wide enough for every table, so that only the cells' own widths count.
    qreal larghezza = 600;
    for (QTextTable* t : tabelle) {
        qreal somma = 0;
        for (const QTextLength& l : t->format().columnWidthConstraints()) somma += l.rawValue();
        larghezza = std::max(larghezza, somma + 100);
    }
    doc.setTextWidth(larghezza);
    for (QTextTable* t : tabelle) {
        // A table of one column is a block of text (a register's row: name, dates, quota), which
        // wraps in its cell as the notes show it: shortened, it would hide what ends its lines.
        if (t->columns() < 2) continue;
        for (int r = 0; r < t->rows(); ++r) {
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cella = t->cellAt(r, c);
                if (cella.row() != r || cella.column() != c) continue;
                for (QTextFrame::iterator it = cella.begin(); !it.atEnd(); ++it) {
                    const QTextBlock b = it.currentBlock();
                    if (!b.isValid()) continue;
                    doc.documentLayout()->blockBoundingRect(b);  // lays it out
                    if (staSuUnaRiga(b)) continue;
                    const QString prima = b.text();
                    const qreal disponibile = b.layout()->lineAt(0).width();
                    const QList<qreal> av = avanzamenti(b);
                    // The longest start that leaves room for the marker.
                    int n = 0;
                    qreal somma = 0;
                    while (n < av.size()) {
                        QTextCursor f(&doc);
                        f.setPosition(b.position() + n + 1);
                        const qreal segno = QFontMetricsF(f.charFormat().font()).horizontalAdvance(kSegno);
                        if (somma + av[n] + segno > disponibile) break;
                        somma += av[n];
                        ++n;
                    }
                    tronca(doc, b, n);
                    // The font metrics guess; the layout decides.
                    for (QTextBlock dopo = doc.findBlock(b.position());; dopo = doc.findBlock(b.position())) {
                        doc.documentLayout()->blockBoundingRect(dopo);
                        if (staSuUnaRiga(dopo)) break;
                        int inizio = int(dopo.text().size() - kSegno.size());
                        if (inizio <= 0) break;
                        // One character fewer before the marker, and the blanks it leaves.
                        int fine = inizio--;
                        while (inizio > 0 && dopo.text().at(inizio - 1).isSpace()) --inizio;
                        QTextCursor c(&doc);
                        c.setPosition(dopo.position() + inizio);
                        c.setPosition(dopo.position() + fine, QTextCursor::KeepAnchor);
                        c.removeSelectedText();
                    }
                    record.prepend({b.position(), prima.trimmed(), doc.findBlock(b.position()).text()});
                }
            }
        }
    }
    return record;
}
