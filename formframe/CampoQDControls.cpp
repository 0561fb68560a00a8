/*
 * Passes each call on to the QDControls object it owns and keeps no copy of value, changed flag or
 * description, so wrapper and field cannot disagree. The methods use campo_ without a test, so the
 * constructor must be given a field that is not null.
 */
#include "formframe/CampoQDControls.h"

#include "classlib/QDControls.h"
#include "platform/com/Fabbrica.h"

namespace qdScheda {

CampoQDControls::CampoQDControls(std::unique_ptr<QDControls> campo) : campo_(std::move(campo)) {}
// Defined here because the header only declares QDControls, and unique_ptr needs the complete type
// to delete it.
CampoQDControls::~CampoQDControls() = default;

std::shared_ptr<CampoScheda> CampoQDControls::Crea() {
    auto campo = com::Fabbrica::Crea<QDControls>(QString::fromLatin1(QDControls::kClassId));
    // A null here is no error: NuovoCampo takes it as the sign to fall back on a CampoControllo.
    if (!campo) return nullptr;
    return std::make_shared<CampoQDControls>(std::move(campo));
}

QWidget* CampoQDControls::QDOggetto() const {
    return campo_->QDOggetto();
}
void CampoQDControls::QDOggetto(QWidget* controllo) {
    campo_->QDOggetto(controllo);
}
bool CampoQDControls::CampoModificato() const {
    return campo_->CampoModificato();
}
void CampoQDControls::CampoModificato(bool modificato) {
    campo_->CampoModificato(modificato);
}
vb::Variante CampoQDControls::Valore() const {
    return campo_->Valore();
}
void CampoQDControls::Valore(const vb::Variante& valore) {
    campo_->Valore(valore);
}
QVariantList CampoQDControls::ParametriVari() const {
    return campo_->ParametriVari();
}
void CampoQDControls::ParametriVari(const QVariantList& parametri) {
    campo_->ParametriVari(parametri);
}
bool CampoQDControls::TestoCorretto(bool autoCorrezione, bool noErrorMsg) {
    return campo_->TestoCorretto(autoCorrezione, noErrorMsg);
}
bool CampoQDControls::CampoPieno() const {
    return campo_->CampoPieno();
}
QString CampoQDControls::Descrizione() const {
    return campo_->Descrizione();
}
void CampoQDControls::Descrizione(const QString& descrizione) {
    campo_->Descrizione(descrizione);
}
void CampoQDControls::SvuotaDipendenti() {
    campo_->SePienoAzzera({});
    campo_->SeVuotoAzzera({});
}

}  // namespace qdScheda
