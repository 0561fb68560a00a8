#pragma once
// What the XBRL generation window does, without the window: the file name checked whole, the
// instance written into the documents folder of the year in line (the text built first, the file
// replaced in one step, the old one kept on any failure), the viewing copies in the private
// temporary folder with the variant's stylesheet beside them, and the filing site.
#include "exchange/IstanzaXbrl.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace GenerazioneXbrl {

// The reason the name cannot be a file name of the folder (empty when it can): empty, longer
// than 200 characters, a path separator, "..", a leading dot, a control character or one of
// " * / : < > ? \ |.
QString ControllaNomeFile(const QString& nome);
// Drops the characters a file name cannot hold, as typing does.
QString FiltraNomeFile(const QString& nome);

// The file name proposed for the company and year in line: "DEMO-2011".
QString NomeProposto();
// The documents folder of the year in line, ending with "/".
QString CartellaDestinazione();

// What the user is told before the instance is written, empty when there is nothing to say:
// the company's fields that the instance files without their letters, with what it files
// (campiSenzaTesto, as the writer names them); a year whose balance sheet does not square or
// whose two results differ, with both figures and the difference, and, when the difference is
// within what rounding the items to whole euros can explain (half a euro per item summed), the
// rows where the civil code books a rounding difference, else that the balance does not square
// and how far rounding could go; the relations of the taxonomy's calculations that the instance
// breaks (a total stored against its own parts, or left out while its parts are filed), one
// line per total and year with the item, the total and the sum of its parts, or that the
// relations cannot be read; then the question whether to write the file all the same.
QString ControllaCoerenza(const QString& istanza, bool abbreviato,
                          const QList<IstanzaXbrl::CampoSenzaLettere>& campiSenzaTesto = {});

// Builds the instance, checks it (ControllaCoerenza) and writes it, followed by CR LF, to the
// folder's file N + ".xbrl". When the check has something to say, scriviComunque is asked with
// that text: false leaves the file unwritten and returns false with an empty errore (the user
// goes back to the balance); without scriviComunque the file is written. False with the
// failure's description in errore; the earlier file is then unchanged.
bool Genera(const QString& nome, QString* percorso, QString* errore,
            const std::function<bool(const QString& avviso)>& scriviComunque = {});
// The viewing copy of the instance file: a copy in the temporary folder N + ".xml"; with
// conFoglioStile (the print command) a new instance with the stylesheet line is written there
// instead, and the variant's stylesheet is copied beside it. False with errore.
bool CopiaVisualizzazione(const QString& nome, bool conFoglioStile, QString* percorso, QString* errore);

// The filing site's address (a setting); opened only when it is http or https.
QString SitoDeposito();
bool ApriSitoDeposito(QString* errore);

// Tests: the write of the text (the hook may fail it).
void ImpostaGuastoScrittura(bool guasto);

}  // namespace GenerazioneXbrl
