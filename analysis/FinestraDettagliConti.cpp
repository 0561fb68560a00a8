/*
 * Shows the chart items behind the selected line of a statement's grid in a fixed dialog. Crea
 * picks the window class from the settings, and the constructor builds the controls and ends by
 * calling CaricaDettagli. That method takes the line's code and description from the grid's
 * current row and asks DettagliConti::Leggi for the items. The caller must therefore select the
 * row before creating the window.
 */
#include "analysis/FinestraDettagliConti.h"

#include "analysis/DettagliConti.h"
#include "analysis/ProspettoRiclassificato.h"
#include "archive/mDittaInLinea.h"
#include "formframe/GrigliaDati.h"
#include "platform/vb/Formato.h"
#include "platform/vb/IgnoraErrori.h"
#include "platform/vb/Twips.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

std::unique_ptr<FinestraDettagliConti> FinestraDettagliConti::Crea(const ImpostazioniProspetto& impostazioni,
                                                                   const qdGriglia::GrigliaDati& griglia,
                                                                   QWidget* proprietario) {
    // Settings are recognised by address, not by content, because each statement has a single
    // static object. A copy with the same values would get the plain FinestraDettagliConti at the
    // end.
    if (&impostazioni == &ImpostazioniProspetto::Finanziario())
        return std::make_unique<frmStatoPatrimonialeFinanziarioDettagli>(griglia, proprietario);
    if (&impostazioni == &ImpostazioniProspetto::AreeFunzionali())
        return std::make_unique<frmStatoPatrimonialeAreeFunzionaliDettagli>(griglia, proprietario);
    if (&impostazioni == &ImpostazioniProspetto::ContoEconomico())
        return std::make_unique<frmContoEconomicoRiclassificatoDettagli>(griglia, proprietario);
    return std::make_unique<FinestraDettagliConti>(impostazioni, griglia, proprietario);
}

// The settings and the grid are kept as references, so both must outlive the window.
FinestraDettagliConti::FinestraDettagliConti(const ImpostazioniProspetto& impostazioni,
                                             const qdGriglia::GrigliaDati& griglia, QWidget* proprietario)
    : QDialog(proprietario), imp_(impostazioni), griglia_(griglia) {
    setObjectName(imp_.finestraDettagli);
    setWindowTitle(imp_.didascaliaDettagli);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twips::APixelX(imp_.areaDettagliTwips.width()),
                 twips::APixelY(imp_.areaDettagliTwips.height()));
    lswDettagli = new QTreeWidget(this);
    lswDettagli->setObjectName(QStringLiteral("lswDettagli"));
    lswDettagli->setGeometry(twips::APixelX(30), twips::APixelY(30), twips::APixelX(11400),
                             twips::APixelY(5175));
    lswDettagli->setRootIsDecorated(false);
    lswDettagli->setUniformRowHeights(true);
    lswDettagli->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lswDettagli->setSelectionBehavior(QAbstractItemView::SelectRows);
    cmdChiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdChiudi->setObjectName(QStringLiteral("cmdChiudi"));
    cmdChiudi->setGeometry(twips::APixelX(10320), twips::APixelY(5280), twips::APixelX(1095),
                           twips::APixelY(435));
    // Push buttons in a QDialog are auto-default, so without this Enter would press the button and
    // close the window.
    cmdChiudi->setAutoDefault(false);
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);
    CaricaDettagli();
}

void FinestraDettagliConti::CaricaDettagli() {
    using P = ProspettoRiclassificato;
    const QString attuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    // The previous year is taken to end the day before the current one starts: a start on
    // 01/01/2024 gives the heading 31/12/2023.
    const QString precedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    const long riga = griglia_.Row();
    // Grid rows count from 1. With a row outside the range no cell is read, and the title is the
    // prefix alone.
    const bool conRiga = riga >= 1 && riga <= griglia_.Rows();
    setWindowTitle(imp_.prefissoDettagli +
                   (conRiga ? griglia_.TextMatrix(riga, P::kDescrizione).trimmed() : QString()));
    lswDettagli->clear();
    lswDettagli->setColumnCount(5);
    lswDettagli->setHeaderLabels(
        {QString(), QStringLiteral("Codice"), QStringLiteral("Descrizione"), attuale, precedente});
    QTreeWidgetItem* intestazione = lswDettagli->headerItem();
    for (int c = 3; c <= 4; ++c) intestazione->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    const int larghezza = lswDettagli->width();
    lswDettagli->setColumnWidth(1, twips::APixelX(1400));
    // The description takes what the three columns of 1400 twips leave: 3 x 1400 plus 2 is 4202.
    // The lower bound of 0 keeps a narrow list from giving a negative width.
    lswDettagli->setColumnWidth(2, std::max(0, larghezza - twips::APixelX(4202)));
    lswDettagli->setColumnWidth(3, twips::APixelX(1400));
    lswDettagli->setColumnWidth(4, twips::APixelX(1400));
    // Left only now, so that the title and headings are in place even without a line.
    if (!conRiga) return;
    // Declared outside the guarded call because the count is needed at the end too: where
    // restringiCodice is set, "Codice" loses 270 twips from 19 items on, as 19 + 1 reaches 20.
    std::vector<DettagliConti::Voce> voci;
    vb::IgnoraErrori("a line whose items cannot be read shows the headings over an empty list", [&] {
        // The code is trimmed because the query compares it with a trimmed column. escludiZeri
        // keeps its default of false, so items with both amounts at 0 are listed as well.
        voci = DettagliConti::Leggi(imp_.colonnaSigla, griglia_.TextMatrix(riga, P::kCodice).trimmed());
    });
    const QString formato = QStringLiteral("#,##0");
    for (const DettagliConti::Voce& v : voci) {
        // Passing the list as parent appends the row and gives the list its ownership; clear()
        // deletes it on the next load.
        auto* voce = new QTreeWidgetItem(
            lswDettagli, {QString(), v.codice, v.denominazione, vb::Format(v.attuale, formato),
                          vb::Format(v.precedente, formato)});
        voce->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        voce->setTextAlignment(4, Qt::AlignRight | Qt::AlignVCenter);
    }
    // A list with a scroll bar narrows "Codice" (functional areas).
    if (imp_.restringiCodice && voci.size() + 1 >= 20)
        lswDettagli->setColumnWidth(1, twips::APixelX(1400) - twips::APixelX(270));
}

// Esc ends with accept, as the button does, where QDialog itself would reject. Both ways of
// closing thus give exec the same result.
void FinestraDettagliConti::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        accept();
        return;
    }
    QDialog::keyPressEvent(evento);
}

void FinestraDettagliConti::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (imp_.fuocoElencoDettagli)
        lswDettagli->setFocus();
    else
        cmdChiudi->setFocus();
}
