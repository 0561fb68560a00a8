#pragma once
// The notes document of the company and fiscal year in line: "Nota__Integrativa__" + the
// company's code + ".rtf" in the documents folder of the year (found in any case).
#include <QString>

namespace mNotaIntegrativa {

// The path of the notes document, as it is on disk when it exists.
QString PercorsoNotaIntegrativa();

// Opens the notes document in the word processor when it is there; otherwise asks whether
// to create it and, on Yes, runs the command "NotaIntegrativaCreazione".
void ApriNotaIntegrativa();

}  // namespace mNotaIntegrativa
