#pragma once
// The rebuilt folders of the restore: the standard documents and each company, each under a
// hidden name of this restore's own beside the folder it is to replace
// (mFileAzienda::NomeProvvisorio, ".DOC.ripristino-" and six digits), made from the entries unpacked into the
// work folder W, each entry renamed into its folder and never written again, every archive checked, each
// folder named in the mark of the restore's work before it is made and written to disk on other threads once
// it has passed its checks. A failure leaves no rebuilt folder behind and the folders in use as they were.
// Not for use outside the restore.
#include "maintenance/copie/RipristinoComune.h"
#include "maintenance/copie/RipristinoControlli.h"
#include "platform/os/CopiaFile.h"

#include <QString>
#include <QStringList>

namespace RipristinoCopia {

// The files of W whose names begin with the prefix (in any case), in the listing's order.
QStringList VociCon(const QStringList& voci, const QString& prefisso);

// A folder rebuilt beside the one it is to replace, checked and waiting for the swap.
struct Preparato {
    QString tipo;     // kDocumenti or kDitta
    QString nuova;    // the rebuilt folder
    QString attuale;  // the folder it replaces (the standard documents)
    QString codice, nome;
    QString descrizione;  // its item in the package, as the user chose it
};

// The standard documents from the entries of W (voci: all of them; those of the documents are
// taken), with their catalogue: Fatto with *p filled, Saltato (told) when the package's documents
// are not whole, Interrotto (told) when the folder cannot be made.
Esito RicostruisciDocumenti(const QString& w, const QStringList& voci, ControlliVoci* controlli,
                            os::SincronizzazioneInCorso* suDisco, Preparato* p);

// A company from the entries of W (voci: its entries, whose names begin with the prefix of its
// key chiave), under codice: Fatto with *p filled, Saltato (told) when an archive is damaged or
// one its general archive lists is missing, Interrotto (told) when a folder cannot be made or an
// entry not moved.
Esito RicostruisciAzienda(const QString& w, const QStringList& voci, const QString& chiave,
                          const QString& codice, ControlliVoci* controlli,
                          os::SincronizzazioneInCorso* suDisco, Preparato* p);

}  // namespace RipristinoCopia
