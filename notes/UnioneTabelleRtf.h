#pragma once
// The font and colour tables of the base texts joined into one notes document. The bodies
// of the later texts are read against the tables of the first text's opening; a text saved
// by a word processor refers to its own tables (\fN, \cfN, \cbN, \highlightN...), so its
// entries are added to the first text's tables (an entry equal to one there is reused) and
// its references renumbered, its default font (\deffN) written as an explicit \f at the start
// of its body. Texts without tables pass unchanged, and so does the first opening when no
// later text adds an entry.
#include <QByteArray>
#include <QHash>
#include <QList>

class UnioneTabelleRtf {
  public:
    // The opening of the first text (everything before its body).
    explicit UnioneTabelleRtf(const QByteArray& aperturaPrimo);

    // The body of a later text, given with that text's own opening, made to refer to the
    // joined tables.
    QByteArray Adatta(const QByteArray& apertura, const QByteArray& corpo);

    // The first opening with the joined tables.
    QByteArray Apertura() const;

    struct Font {
        int numero = 0;
        QByteArray resto;  // the entry without its \fN: "\fswiss\fcharset0 Arial;"
    };
    struct Tabelle {
        QList<Font> font;
        QList<QByteArray> colori;  // entries without ";", "" for the automatic colour
        int deff = -1;
        // Byte ranges of the groups in the opening, [inizio, fine); -1 when absent.
        qsizetype inizioFont = -1, fineFont = -1, inizioColori = -1, fineColori = -1;
        qsizetype puntoInserimento = 0;  // where absent tables go
    };
    static Tabelle Leggi(const QByteArray& apertura);

  private:
    QByteArray apertura_;
    Tabelle tabelle_;
    bool conFont_ = false;
    bool conColori_ = false;
    bool modificata_ = false;
};
