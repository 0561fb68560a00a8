/*
 * Builds a dialog of caption and value labels in a two-column grid and fills it with the program's
 * version, its paths and the company in line. The constructor creates the labels, then has
 * SchedaAzzera write the values; calling that again refreshes an open panel. Both reach the labels
 * through one array indexed by control number.
 */
#include "shell/frmProprieta.h"

#include "archive/TabellaPercorsi.h"
#include "archive/mDittaInLinea.h"
#include "platform/vb/Formato.h"
#include "shell/frmAbout.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

frmProprieta::frmProprieta(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("frmProprieta"));
    setWindowTitle(QStringLiteral("Proprietà"));
    // Closing destroys the panel, so a plain pointer kept to it dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* griglia = new QGridLayout(this);
    // The numbers are both array indices and name suffixes: {14, 12} makes etcLabel14 the caption
    // and etcLabel12 the value. They must stay distinct, below 16 and in step with SchedaAzzera's
    // fixed indices.
    const struct {
        int titolo, valore;
        const char* testo;
    } righe[] = {{8, 9, "Versione del programma"},
                 {10, 11, "Percorso programma"},
                 {14, 12, "Percorso archivi"},
                 {7, 13, "Azienda in linea"},
                 {6, 15, "Esercizio"}};
    int r = 0;
    for (const auto& riga : righe) {
        auto* t = new QLabel(QString::fromUtf8(riga.testo), this);
        t->setObjectName(QStringLiteral("etcLabel%1").arg(riga.titolo));
        auto* v = new QLabel(this);
        v->setObjectName(QStringLiteral("etcLabel%1").arg(riga.valore));
        // Keeps a company name containing markup characters from being rendered as rich text.
        v->setTextFormat(Qt::PlainText);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        etichette_[riga.titolo] = t;
        etichette_[riga.valore] = v;
        griglia->addWidget(t, r, 0);
        griglia->addWidget(v, r, 1);
        ++r;
    }
    SchedaAzzera();
}

QLabel* frmProprieta::etcLabel(int indice) const {
    // Indices 0 to 5 have no label and also give null.
    return indice >= 0 && indice < 16 ? etichette_[indice] : nullptr;
}

void frmProprieta::SchedaAzzera() {
    const QFileInfo programma(QCoreApplication::applicationFilePath());
    QString versione =
        frmAbout::NumeroVersione(CORVANE_VERSION_MAJOR, CORVANE_VERSION_MINOR, CORVANE_VERSION_REVISION);
    // The date is the executable's last modification, omitted when the file isn't found.
    if (programma.exists())
        versione +=
            QStringLiteral(" (") + vb::Format(programma.lastModified(), QStringLiteral("d mmmm yyyy")) + u')';
    etichette_[9]->setText(versione);
    etichette_[11]->setText(TabellaPercorsi::Voce(TabellaPercorsi::kProgramma));
    etichette_[12]->setText(TabellaPercorsi::Voce(TabellaPercorsi::kDati));
    if (!mDittaInLinea::CodiceDittaInLinea.isEmpty()) {
        etichette_[13]->setText(mDittaInLinea::CodiceDittaInLinea + QStringLiteral(" - ") +
                                mDittaInLinea::RagioneSocialeInLinea);
        etichette_[15]->setText(mDittaInLinea::EsercizioInLinea);
    } else {
        etichette_[13]->setText(QStringLiteral("** NESSUNA DITTA IN LINEA **"));
        // No company, no year: a year left from before would mislead.
        etichette_[15]->clear();
    }
}

void frmProprieta::keyPressEvent(QKeyEvent* evento) {
    // Esc with a modifier, such as Shift, goes to the base class instead.
    if (evento->key() == Qt::Key_Escape && evento->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(evento);
}
