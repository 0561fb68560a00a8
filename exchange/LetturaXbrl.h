#pragma once
// Reading an XBRL instance of the itcc-ci taxonomy written by another program, and the text
// scanning that also serves the external XML export: the file (at most kDimensioneMassima) is
// held as one text and every value is found by the closing tag of its element in an ASCII
// lower-cased copy, the positions applied to the text as read so that values keep their case.
// The loaders look their many names up in an Indice made in one pass; the checks are one pass
// each, and tell their progress and can be stopped.
//
// Before any scanning the text passes an XML parser that refuses a document type declaration,
// so no entity of the file is ever expanded; an instance is then checked whole (its periods,
// dates and amounts) before a loader changes anything.
#include "platform/vb/Valuta.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <future>
#include <optional>

class QXmlStreamReader;

namespace LetturaXbrl {

// The largest file read: far above any real instance or export (an instance with its notes is
// a few hundred KB, the largest a few MB). A larger file is refused before it is read.
inline constexpr qint64 kDimensioneMassima = 16 * 1024 * 1024;
// The most different element names an instance or export may use (a real one uses about a
// thousand): what the index of a text holds is bounded by it.
inline constexpr qsizetype kMassimoNomi = 65536;

// Told how far a long reading has come (0 to 100); answers false to stop it there.
using Avanzamento = std::function<bool(int percento)>;
// The message of a reading stopped by the user.
QString MessaggioAnnullato();

// A text to scan with its ASCII lower-cased copy (MinuscoloAscii), made once: every search
// runs on the copy and takes its values from the text as read. A loader makes one and passes it
// to every scan; a text given as it is gets its copy for that scan alone.
class Testo {
  public:
    Testo(const QString& testo);                                   // NOLINT: a text is scanned as it is
    Testo(const char* testo) : Testo(QString::fromUtf8(testo)) {}  // NOLINT
    // The copy made on another thread, while the first scan (the XML check) reads the text as
    // read; minuscolo() waits for it.
    static Testo ConCopiaInCorso(const QString& testo);
    const QString& originale() const { return testo_; }
    const QString& minuscolo() const { return minuscolo_.get(); }

  private:
    Testo(QString testo, std::shared_future<QString> minuscolo)
        : testo_(std::move(testo)), minuscolo_(std::move(minuscolo)) {}
    QString testo_;
    std::shared_future<QString> minuscolo_;
};

// Every element of a text found in one pass, for the loaders that look up hundreds of names:
// for each name (lower-cased as MinuscoloAscii does) its first two closing tags, each with the
// start tag of that name last seen before it. A lookup costs the size of the element's start
// tag and value, never the text's: reading a whole chart is linear in the text.
//
// The lookups give what LeggiImportoXbrl and the external export's rule describe; an element
// is known by its start tag (the context, the year's word).
class Indice {
  public:
    explicit Indice(const Testo& testo);
    // False when the text uses more than kMassimoNomi names (the index then holds the first).
    bool Completo() const { return completo_; }

    // As LeggiImportoXbrl.
    vb::Valuta Importo(const QString& nome, const QString& idDurata, const QString& idIstante) const;
    // The external export's amount of the code for the year whose word (lower case) is given:
    // the code's first element when its start tag holds the word, else the second when its
    // does, else 0; nullopt when the element's text is not an amount (ImportoDecimale), the
    // text then in *letto.
    std::optional<vb::Valuta> ImportoAnno(const QString& codice, const QString& parola,
                                          QString* letto = nullptr) const;

  private:
    struct Occorrenza {
        qsizetype chiude = -1;  // the "<" of the closing tag
        qsizetype apre = -1;    // the "<" of the start tag, -1 when none stands before it
    };
    struct Voce {
        Occorrenza prima, seconda;
    };
    const Voce* voce(const QString& nome) const;
    // From the start tag (or, without one, from da) to its ">" included.
    QStringView apertura(const Occorrenza& o, qsizetype da) const;
    // The value before the closing tag: after the last ">" at or after da.
    QString valore(const Occorrenza& o, qsizetype da) const;
    // The second occurrence's search starts after the first closing tag.
    qsizetype dopoPrima(const Voce& v) const;

    const Testo testo_;
    QHash<QStringView, Voce> voci_;
    bool completo_ = true;
};

// The bytes as text: UTF-8 when they are valid UTF-8, otherwise Windows-1252.
QString DecodificaByte(const QByteArray& byte);
// The text with A-Z lower-cased and every other character kept (same length).
QString MinuscoloAscii(const QString& testo);

// Empty when the text is well-formed XML without a document type declaration and without a
// start tag of more than kMassimoAttributi attributes, else the message "Il file selezionato
// non è un file XML valido: riga N" (with the cause). frammento:
// the text is a sequence of elements without one root (the external export). avanzamento
// (when given) is told the share of the text checked, from 0 to 100; a stop gives
// MessaggioAnnullato(). ogniPasso (when given) sees the reader after every token it reads, so
// that a further check of the text goes along the same pass.
QString ControllaXml(const QString& testo, bool frammento = false, const Avanzamento& avanzamento = {},
                     const std::function<void(const QXmlStreamReader&)>& ogniPasso = {});

// The file read whole and decoded; errore gets a message when it cannot be read, is larger
// than kDimensioneMassima (refused unread) or the reading is stopped through avanzamento.
QString LeggiFile(const QString& percorso, QString* errore, const Avanzamento& avanzamento = {});

// True when the text holds one of the accepted itcc-ci namespaces (abb or ese, 2009-02-16 or
// 2011-01-04) under the namespace root of the settings.
bool Accettata(const Testo& testo);
// "Abbreviato", "Esteso" or empty.
QString TipoBilancioXbrl(const Testo& testo);
bool TassonomiaAbbreviata2009(const Testo& testo);

// The raw text value before the closing tag (written whole, "</itcc-ci:X>"); empty when absent.
QString ValoreElementoXbrl(const Testo& testo, const QString& chiusura);
// Vowel and apostrophe to the accented vowel, "Euro" to the euro sign, then the five entities
// in one pass.
QString DecodificaTestoXbrl(QString valore);
// The start and end dates of the year ("dd/mm/yyyy"); empty when the periods are missing.
QString DataInizioXbrl(const Testo& testo, bool attuale);
QString DataFineXbrl(const Testo& testo, bool attuale);
// The context identifiers of the year, with their double quotes.
QString IdContestoDurata(const Testo& testo, bool attuale);
QString IdContestoIstante(const Testo& testo, bool attuale);
// The element text of the element's first occurrence (name, attributes, ">" and value).
QString ElementoXbrl(const Testo& testo, const QString& nome);
// The amount of the element's first occurrence, rounded to units; 0 when absent.
vb::Valuta ImportoElementoXbrl(const Testo& testo, const QString& nome);
// The amount of the element for the year whose contexts are given: its first occurrence when
// the start tag names one of the contexts, else the second (after the first's closing tag)
// when its start tag does; 0 when neither does. The fact's text must be an amount
// (ImportoDecimale): otherwise vb::Errore 13 is raised with ErroreImporto's text. Made through
// an Indice of the text: a loader of many names makes the index once.
vb::Valuta LeggiImportoXbrl(const Testo& testo, const QString& nome, const QString& idDurata,
                            const QString& idIstante);
// A number as the program reads numbers from text: leading blanks, optional sign, digits, "."
// and decimals, stopping at the first other character; rounded half away from zero to units.
// nullopt when it does not fit an amount.
std::optional<vb::Valuta> NumeroInUnita(const QString& testo);
// The amount a fact's text gives when it is a decimal number as XML Schema writes one (an
// optional sign, digits with an optional "." and decimals, no exponent, no thousands mark,
// blanks around it), rounded half away from zero to units; an empty or blank text is 0, as an
// absent fact. nullopt when the text is no such number ("abc", "NaN", "INF", "1e3", "100,5")
// or does not fit an amount.
std::optional<vb::Valuta> ImportoDecimale(const QString& testo);
// Why the text of the element is not an amount, naming the element and the text (cut when
// long); empty when ImportoDecimale reads it.
QString ErroreImporto(const QString& elemento, const QString& testo);
// The amount of the element's text (ImportoDecimale); raises vb::Errore 13 with ErroreImporto's
// text when it is none.
vb::Valuta ImportoDelFatto(const QString& elemento, const QString& testo);

// The most attributes one start tag may carry: the root of an instance declares a few dozen
// namespaces, a fact four or five attributes. A tag with more is refused before the XML parser
// sees it (the parser's check for repeated attributes grows with the square of their number).
inline constexpr int kMassimoAttributi = 256;

// The whole check of an instance before any change: empty when accepted, else the message.
// The instance is well-formed XML as ControllaXml checks it (no start tag of too many
// attributes among it), is accepted, has two valid dates each of startDate, endDate and instant,
// every amount (every fact with a unit) is a decimal number that fits an amount, and its names
// fit the index. One pass of the XML reader makes both checks. indice (when given) receives the
// index of the text, for a loading that follows.
QString ControllaIstanza(const Testo& testo, const Avanzamento& avanzamento = {},
                         std::optional<Indice>* indice = nullptr);

// The message of a text whose names do not fit the index (Indice::Completo false).
QString MessaggioTroppiNomi();

}  // namespace LetturaXbrl
