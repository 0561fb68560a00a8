// The wildcards of entry names and of the files an archive is made of, as the zip programs read
// them.
#include "platform/zip/ZipInterno.h"

namespace zipx::interno {

QRegularExpression regexJolly(const QString& modello, bool distingueMaiuscole) {
    QString re;
    for (int i = 0; i < modello.size(); ++i) {
        const QChar c = modello[i];
        if (c == u'*')
            re += QStringLiteral(".*");
        else if (c == u'?')
            re += u'.';
        else if (c == u'[') {
            // A "[" that no "]" closes stands for itself: "a[b" matches only the name "a[b".
            const int fine = modello.indexOf(u']', i + 1);
            if (fine < 0) {
                re += QStringLiteral("\\[");
            } else {
                QString set = modello.mid(i + 1, fine - i - 1);
                // Zip negates a set with "!", the regular expression with "^": "[!0-9]" becomes
                // "[^0-9]".
                if (set.startsWith(u'!')) set[0] = u'^';
                re += u'[' + set.replace(QStringLiteral("\\"), QStringLiteral("\\\\")) + u']';
                // Goes on from the "]", so the set's characters are not read again as wildcards or
                // literals.
                i = fine;
            }
        } else {
            re += QRegularExpression::escape(QString(c));
        }
    }
    // Anchored at both ends: "*.txt" does not match "a.txt.bak".
    return QRegularExpression(
        QRegularExpression::anchoredPattern(re),
        distingueMaiuscole ? QRegularExpression::NoPatternOption : QRegularExpression::CaseInsensitiveOption);
}

bool haJolly(const QString& s) {
    return s.contains(u'*') || s.contains(u'?') || s.contains(u'[');
}

}  // namespace zipx::interno
