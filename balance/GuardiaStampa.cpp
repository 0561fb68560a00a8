/*
 * Ties the life of a print job to an object: the constructor gets the engine from the class
 * factory or throws, and the destructor closes whatever job is still open, also while an exception
 * unwinds.
 */
#include "balance/GuardiaStampa.h"

#include "archive/mDittaInLinea.h"
#include "archive/qdGestioneStringhe.h"
#include "platform/com/Fabbrica.h"
#include "platform/vb/Errore.h"

GuardiaStampa::GuardiaStampa() {
    QString errore;
    prn_ = com::Fabbrica::Crea<printengine::QDPrinterEngine>(&errore);
    if (!prn_) throw vb::Errore(429, errore, QStringLiteral("QDPrn3.QDPrinterEngine"));
}

GuardiaStampa::~GuardiaStampa() {
    Chiudi();
}

void GuardiaStampa::Chiudi() {
    // The job's members raise nothing: a job never opened, or closed already, is left alone.
    if (prn_ && prn_->Aperto()) prn_->ChiudiStampa();
}

QString GuardiaStampa::NomeFile(const QString& stampa) {
    QStringList parti{qdGestioneStringhe::FiltraAlfanumerico(mDittaInLinea::CodiceDittaInLinea, true), stampa,
                      qdGestioneStringhe::FiltraAlfanumerico(mDittaInLinea::EsercizioInLinea, true)};
    // Drops empty parts, so a missing company code or year leaves no stray hyphen.
    parti.removeAll(QString());
    return parti.join(u'-');
}
