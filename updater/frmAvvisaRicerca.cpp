/*
 * Asks the user whether a search that is due should start now, and can switch the schedule off.
 * Both buttons and the title bar's close only record the answer in AggiornaAdesso and hide the
 * window, so the object outlives its display and the answer can still be read. The check box has
 * no effect until Scarica is called, which nothing here does by itself.
 */
#include "updater/frmAvvisaRicerca.h"

#include "updater/StatoAggiornamento.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAvvisaRicerca::frmAvvisaRicerca(QWidget* genitore) : QDialog(genitore) {
    setObjectName(QStringLiteral("frmAvvisaRicerca"));
    setWindowTitle(QStringLiteral("Aggiornamento automatico"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    aggiornamento::Stato& s = aggiornamento::StatoLibreria();
    QString testo = s.NomeProgramma + QStringLiteral(" sta per iniziare la ricerca degli aggiornamenti.");
    // The closing full stop is cut before the addition, so the text ends "... degli aggiornamenti
    // versione Beta."
    if (s.VersioneBeta) testo = testo.left(testo.size() - 1) + QStringLiteral(" versione Beta.");
    etcInfo_ = new QLabel(testo, this);
    etcInfo_->setObjectName(QStringLiteral("etcInfo"));
    etcInfo_->setWordWrap(true);
    etcInfo_->setToolTip(QStringLiteral("Versione attuale: ") + s.VersioneProgramma);
    chkManuale_ = new QCheckBox(QStringLiteral("Non cercare automaticamente gli aggiornamenti"), this);
    chkManuale_->setObjectName(QStringLiteral("chkManuale"));
    auto* pulsanti = new QHBoxLayout;
    pulsanti->addStretch();
    const QString testi[2] = {QStringLiteral("&Controlla adesso"), QStringLiteral("&Ignora")};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(testi[i], this);
        b->setObjectName(QStringLiteral("cmdButton%1").arg(i));
        pulsanti->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, i] {
            // Button 0, "&Controlla adesso", gives true, button 1 false; i is captured by value
            // because the loop variable is gone by the click.
            AggiornaAdesso = i == 0;
            hide();
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(etcInfo_);
    layout->addWidget(chkManuale_);
    layout->addLayout(pulsanti);
    aggiornamento::LeggiConfigurazione();
    AggiornaAdesso = false;
}

void frmAvvisaRicerca::closeEvent(QCloseEvent* evento) {
    // The title bar's close is "&Ignora".
    evento->ignore();
    AggiornaAdesso = false;
    hide();
}

void frmAvvisaRicerca::Scarica() {
    if (!chkManuale_->isChecked()) return;
    // The shared state is changed first, as ScriviConfigurazione is given no value of its own.
    aggiornamento::StatoLibreria().FrequenzaVerifica = 0;
    aggiornamento::ScriviConfigurazione();
}
