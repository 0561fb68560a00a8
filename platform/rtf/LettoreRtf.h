#pragma once
// The rich-text box's reader: RTF bytes into a QTextDocument, for showing documents and
// schedules read-only. It reads what the program's own RTF and the word processors' RTF use
// for text: groups, paragraphs (\par \pard, alignment \qc \ql \qr \qj, indents \li \ri \fi,
// spacing \sb \sa), character formats (\plain \b \i \ul \ulnone \strike and their 0, \f with
// the font table, \fs, \cf \cb \highlight with the colour table), characters (\'hh in
// Windows-1252, \uN with \ucN, \tab \line and the typographic symbols) and tables (\trowd
// \trqc \trqr \trql \cellx \clbrdr* \intbl \cell \row) as QTextTable with the fixed column
// widths of the edges (15 twips a pixel). Headers, footers, pictures, "{\*...}" and the other
// destinations that hold no body text are skipped, and so is the data of \binN.
//
// Every input gives a document: the reader works in one forward pass with no recursion,
// keeps at most kProfonditaMassima nested group states (deeper groups share the state of
// the deepest one kept), ignores a "}" with no group open and ends the groups left open.
#include <QByteArray>

class QTextDocument;

namespace rtf {

inline constexpr int kProfonditaMassima = 256;
inline constexpr int kTwipsPerPixel = 15;

// Empties the document and fills it with the text of the RTF.
void Leggi(const QByteArray& rtf, QTextDocument& documento);

}  // namespace rtf
