#pragma once
// The word splitter of the function search: a text becomes the words it holds in lower
// case, each with its stem (the word without its last letter, and without a final "h"
// left after that), leaving out stop words and words of fewer than three letters. The
// keys of the search archive are such stems, made by this same splitter when the archive
// is built.
#include <QList>
#include <QString>
#include <optional>

namespace qdIndicizzazioneTesti {

struct Parola {
    QString parola;  // the word in lower case
    QString radice;  // its stem
    bool operator==(const Parola&) const = default;
};
using ArrayParole = QList<Parola>;

// The kept words of the text in order. Nothing for a text that is empty, or that becomes
// empty once a leading digit has taken the first two characters with it (those two are
// dropped from testo itself: callers pass a copy). Every character that is not a letter
// A-Z, a-z or one of "àèéìòù" separates words.
std::optional<ArrayParole> EstraiParole(QString& testo);

// The text with every character that is not a letter A-Z, a-z or one of "àèéìòù" turned
// into a blank; the result has the length of the text.
QString SoloLettere(const QString& testo);

}  // namespace qdIndicizzazioneTesti
