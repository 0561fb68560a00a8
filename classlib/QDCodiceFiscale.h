#pragma once
// Checks of the Italian tax code (codice fiscale) and of VAT numbers (partita IVA), Italian
// or of another EU country with its prefix. The routines live in qdCodiceFiscalePartitaIva;
// the class QDCodiceFiscale only forwards to them.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QString>

namespace qdCodiceFiscalePartitaIva {

// The 11-digit check of an Italian VAT number (and of the numeric tax code of companies):
// true when the trimmed text is empty, or is exactly 11 digits and the text, read from its
// own first character (a blank reads as 0), ends its first eleven with the check digit.
bool ControlloNumerico(const QString& testo);
// The VAT check: an EU prefix (the first characters as they stand) followed by digits only,
// "ATU" followed by digits only, or else the 11-digit check of the whole text. Empty texts
// are valid.
bool ControlloPartitaIva(const QString& cPIVA);
// The personal-code check: spaces removed; 16 characters are checked by their check
// letter (the computer beeps when it is wrong); any other length falls back to the
// numeric check. Empty texts are valid.
bool ControlloCodiceFiscale(const QString& cCodiceFiscale);
// The check letter of the first 15 characters of a personal code (upper case letters and
// digits); a null QChar when one of them is neither.
QChar CarattereControllo(const QString& primi15);

}  // namespace qdCodiceFiscalePartitaIva

class QDCodiceFiscale : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kQDCodiceFiscale;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    bool PartivaIvaOK(const QString& cPIVA) const;
    bool CodiceFiscaleOK(const QString& cCodiceFiscale) const;
};
