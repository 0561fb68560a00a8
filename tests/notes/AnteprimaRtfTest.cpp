// The RTF preview: table cells kept on one line, shortened in their own format, and a text
// that cannot be selected.
#include "notes/frmAnteprimaRTF.h"
#include "notes/qdRichText.h"

#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

using namespace qdRichText;

namespace {

const QByteArray kLungo = "Crediti verso imprese controllate esigibili oltre l'esercizio successivo e altro";

QByteArray documento(const QByteArray& corpo) {
    return InizioDocumentoRtf(QStringLiteral("Prova"), false) + corpo + ParagrafoRtf(true) +
           FineDocumentoRtf();
}

QByteArray riga(QList<int> larghezze, const TestiRtf& testi) {
    TestiRtf prefissi(testi.size(), AllineaSinistraRtf());
    return RigaTabellaRtf(larghezze, testi, prefissi, false, 0);
}

QList<QTextTable*> tabelle(QTextDocument* d) {
    QList<QTextTable*> r;
    for (QTextFrame* f : d->rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) r.append(t);
    return r;
}

QTextBlock bloccoCella(QTextTable* t, int r, int c) {
    return t->cellAt(r, c).firstCursorPosition().block();
}

// The cell's paragraph, laid out, stands on one line of its width.
bool suUnaRiga(QTextDocument* d, const QTextBlock& b) {
    d->documentLayout()->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    return l->lineCount() == 1 && l->lineAt(0).naturalTextWidth() <= l->lineAt(0).width() + 0.01;
}

QTextCharFormat formatoUltimo(QTextDocument* d, const QTextBlock& b) {
    QTextCursor c(d);
    c.setPosition(b.position() + b.length() - 1);
    return c.charFormat();
}

TEST(AnteprimaRtf, CelleAccorciateSuUnaRiga) {
    frmAnteprimaRTF f;
    // Two long cells in a row (the second bold), a short one, then two more rows under the
    // same definition.
    QList<int> l{40, 40, 40};
    const QByteArray corpo = riga(l, {kLungo, GrassettoRtf(1) + kLungo + GrassettoRtf(0), "Breve"}) +
                             CelleRigaRtf({kLungo, "1.000", "2.000"}, TestiRtf(3, "\\ql")) +
                             CelleRigaRtf({kLungo, "3.000", "4.000"}, TestiRtf(3, "\\ql")) +
                             ParagrafoRtf(false);
    f.Prepara(documento(corpo), QStringLiteral("Anteprima: Prova"));
    EXPECT_EQ(f.windowTitle(), "Anteprima: Prova");
    QTextDocument* d = f.rtf->document();
    const QList<QTextTable*> t = tabelle(d);
    ASSERT_EQ(t.size(), 1);
    ASSERT_EQ(t[0]->rows(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_TRUE(suUnaRiga(d, bloccoCella(t[0], r, c))) << r << "," << c;
    for (const auto& [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}, {2, 0}}) {
        const QString s = bloccoCella(t[0], r, c).text();
        EXPECT_TRUE(s.endsWith(" ...")) << s.toStdString();
        EXPECT_TRUE(QString::fromLatin1(kLungo).startsWith(s.chopped(4))) << s.toStdString();
        EXPECT_GT(s.size(), 8) << s.toStdString();
    }
    // The rows under one definition are shortened alike.
    EXPECT_EQ(bloccoCella(t[0], 1, 0).text(), bloccoCella(t[0], 2, 0).text());
    EXPECT_EQ(bloccoCella(t[0], 0, 2).text(), "Breve");
    EXPECT_EQ(bloccoCella(t[0], 1, 1).text(), "1.000");
    EXPECT_EQ(formatoUltimo(d, bloccoCella(t[0], 0, 1)).fontWeight(), QFont::Bold);
    EXPECT_EQ(formatoUltimo(d, bloccoCella(t[0], 0, 0)).fontWeight(), QFont::Normal);
    // The records: one per shortened cell, the last in the document first.
    const QList<cTruncate>& a = f.Accorciamenti();
    ASSERT_EQ(a.size(), 4);
    EXPECT_GT(a[2].PosizioneCella, a[3].PosizioneCella);
    EXPECT_GT(a[0].PosizioneCella, a[1].PosizioneCella);
    EXPECT_EQ(a[3].TestoCella, QString::fromLatin1(kLungo));
    EXPECT_EQ(a[3].TestoAccorciato, bloccoCella(t[0], 0, 0).text());
    EXPECT_EQ(a[2].PosizioneCella, bloccoCella(t[0], 0, 1).position());
}

// A register's row is a one-cell table of lines (name, birth, period and quota): it wraps in its
// cell, so the quota at the end of the last line stays in view; the "Chiudi" button closes it.
TEST(AnteprimaRtf, LaRigaDiUnRegistroVaACapoEMostraLaQuota) {
    frmAnteprimaRTF f;
    const QByteArray cella =
        "RSSMRA80A01H501U - Ross\\'e0 Mario \\par\r\n01/01/1980  Citt\\'e0 di Castello \\par\r\n"
        "Periodo di partecipazione: dal 01/01/2020 al 31/12/2025  \r\nQuota: 1.234.567.890,12";
    QList<int> larghezza{100};
    f.Prepara(documento(RigaTabellaRtf(larghezza, {cella}, {AllineaSinistraRtf()}, true, kRigaCentrata)),
              QStringLiteral("Anteprima prospetto"));
    EXPECT_TRUE(f.rtf->toPlainText().contains(QString::fromUtf8(
        "Periodo di partecipazione: dal 01/01/2020 al 31/12/2025  Quota: 1.234.567.890,12")))
        << f.rtf->toPlainText().toStdString();
    ASSERT_NE(f.cmdChiudi, nullptr);
    EXPECT_EQ(f.cmdChiudi->text(), "&Chiudi");
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // As laid out on the screen: the period's line wraps inside the cell, and the quota ends
    // within the cell and within the window, without scrolling sideways.
    QTextDocument* d = f.rtf->document();
    const QList<QTextTable*> t = tabelle(d);
    ASSERT_EQ(t.size(), 1);
    const QTextCursor quota = d->find(QStringLiteral("Quota: 1.234.567.890,12"));
    ASSERT_FALSE(quota.isNull());
    d->documentLayout()->blockBoundingRect(quota.block());
    EXPECT_GE(quota.block().layout()->lineCount(), 2) << "the period's line wraps in its cell";
    const QRectF tabella = d->documentLayout()->frameBoundingRect(t[0]);
    const QRect fine = f.rtf->cursorRect(quota);
    const QPoint scorrimento(f.rtf->horizontalScrollBar()->value(), f.rtf->verticalScrollBar()->value());
    EXPECT_LE(fine.x() + scorrimento.x(), tabella.right()) << "the quota ends inside its cell";
    EXPECT_TRUE(f.rtf->viewport()->rect().contains(fine)) << "the quota's end is in view";
    EXPECT_EQ(f.rtf->horizontalScrollBar()->maximum(), 0);
    QTest::mouseClick(f.cmdChiudi, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
}

TEST(AnteprimaRtf, TestoSenzaTabelleENienteDaSelezionare) {
    frmAnteprimaRTF f;
    f.Prepara(documento("Testo {\\b semplice} " + kLungo + kLungo + kLungo), QStringLiteral("T"));
    EXPECT_TRUE(f.Accorciamenti().isEmpty());
    EXPECT_TRUE(f.rtf->toPlainText().startsWith("Testo semplice Crediti"));
    EXPECT_TRUE(f.rtf->isReadOnly());
    f.show();
    f.rtf->selectAll();
    EXPECT_FALSE(f.rtf->textCursor().hasSelection());
    QTest::keyClick(f.rtf->viewport(), Qt::Key_A, Qt::ControlModifier);
    QTest::mouseClick(f.rtf->viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(200, 10));
    EXPECT_FALSE(f.rtf->textCursor().hasSelection());
    // Malformed text shows what it can, and the window is ready again.
    f.Prepara("{\\rtf1 {\\trowd\\cellx10\\cellx20\\intbl " + kLungo + "\\cell " + kLungo + "\\cell",
              QStringLiteral("Rotto"));
    EXPECT_EQ(f.Accorciamenti().size(), 2);
    f.Prepara("", QStringLiteral("Vuoto"));
    EXPECT_TRUE(f.rtf->toPlainText().isEmpty());
}

}  // namespace
