#pragma once
// Reading an XBRL instance of the itcc-ci taxonomy written by another program, and the text
// scanning that also serves the external XML export: the file (at most kDimensioneMassima) is
// held as one text; its company data, periods and contexts are found by the closing tag of
// their element in an ASCII lower-cased copy, the positions applied to the text as read so that
// values keep their case. Amounts are taken from the text of their element as the XML reader
// gives it, through an Indice the loaders make in the reader's pass; the checks are one pass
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
#include <memory>
#include <optional>
#include <vector>

class QXmlStreamReader;

namespace os {
class LavoroAvanti;
}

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

// A text to scan with its ASCII lower-cased copy (vb::MinuscolaAscii), made once: every search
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
    // The position in the copy of the first (seconda false) or second occurrence of a closing
    // tag, lower-cased ("</startdate>"); -1 when there is none. The closing tags of the copy are
    // gathered in one pass the first time one is asked for (each name's first two), so that
    // the many searches of a loading, each of which could walk the whole text (a file made large
    // by a comment before its contexts), cost a lookup each. Window thread only.
    qsizetype Chiusura(const QString& tag, bool seconda = false) const;
    // What the searches keep of the text (its closing tags, the namespaces it holds), shared
    // by the copies of this Testo.
    struct Memoria;
    Memoria& memoria() const { return *memoria_; }

  private:
    Testo(QString testo, std::shared_future<QString> minuscolo, std::shared_ptr<os::LavoroAvanti> avanti)
        : testo_(std::move(testo)),
          minuscolo_(std::move(minuscolo)),
          avanti_(std::move(avanti)),
          memoria_(nuovaMemoria()) {}
    static std::shared_ptr<Memoria> nuovaMemoria();
    QString testo_;
    std::shared_future<QString> minuscolo_;
    std::shared_ptr<os::LavoroAvanti> avanti_;  // the thread of the copy in course, when there is one
    std::shared_ptr<Memoria> memoria_;
};

// Every element of a text as the XML reader gives it, gathered along one pass of the reader:
// for each name (lower-cased as vb::MinuscolaAscii does) its first two occurrences, each with its
// start tag (its name, then its namespace declarations and attributes written name="value",
// references resolved) and its value, the character data after its start tag or its last
// child: CDATA as text, character references resolved, comments and processing instructions
// left out. An element with xsi:nil="true" has no value and is no occurrence: such a fact
// counts as absent. What the reader reads after a fault of the XML is not in it. A lookup
// costs the size of the element's start tag and value, never the text's.
//
// The lookups give what LeggiImportoXbrl and the external export's rule describe; an element
// is known by its start tag (the context, the year's word).
class Indice {
  public:
    // Empty, to be given every token of a pass of the reader (ControllaXml's ogniPasso).
    Indice() = default;
    // The text read whole (as a sequence of elements after its XML declaration, so that an
    // instance or an export alike).
    explicit Indice(const QString& testo);
    void Passo(const QXmlStreamReader& x);

    // False when the text uses more than kMassimoNomi names (the index then holds the first).
    bool Completo() const { return completo_; }
    // The first fact with a unit (a unitRef attribute) whose value is no amount
    // (ImportoDecimale): its name as written, the line of its start tag and why.
    struct ImportoErrato {
        QString elemento;
        qint64 riga = 0;
        QString causa;
    };
    const std::optional<ImportoErrato>& PrimoImportoErrato() const { return errato_; }

    // As LeggiImportoXbrl.
    vb::Valuta Importo(const QString& nome, const QString& idDurata, const QString& idIstante) const;
    // The amount of the element's first occurrence, whatever its context; 0 when absent; raises
    // as LeggiImportoXbrl.
    vb::Valuta ImportoPrimo(const QString& nome) const;
    // The external export's amount of the code for the year whose word (lower case) is given:
    // the code's first element when its start tag holds the word, else the second when its
    // does, else 0; nullopt when the element's text is not an amount (ImportoDecimale), the
    // text then in *letto.
    std::optional<vb::Valuta> ImportoAnno(const QString& codice, const QString& parola,
                                          QString* letto = nullptr) const;

  private:
    struct Occorrenza {
        QString apertura, valore;
    };
    struct Voce {
        Occorrenza occorrenze[2];
        int quante = 0;
        // The start tags of the open elements of the name that may still be among its first
        // two to end, with their places among the open elements: the deepest 2 - quante, since
        // an element ends after every element opened within it. So elements of one name nested
        // deep keep two start tags, not one each. A start tag of the name alone is not kept:
        // it is the name its end tag gives.
        QString inCorso[2];
        bool soloNome[2] = {false, false};
        size_t livello[2] = {0, 0};
        int aperte = 0;
    };
    // An element whose end tag is still to come: small, since elements nested deep keep many.
    struct Aperto {
        int voce = -1;          // -1: a name beyond the index's bound
        bool tenuto = false;    // may be one of the first two of its name to end
        bool conUnita = false;  // a fact whose value is checked
        qint64 riga = 0;
    };
    const Voce* voce(const QString& nome) const;

    QHash<QString, int> nomi_;  // name -> position in voci_
    std::vector<Voce> voci_;
    bool completo_ = true;
    std::optional<ImportoErrato> errato_;
    // The reader's pass.
    std::vector<Aperto> aperti_;
    QString valore_;  // the character data since the last tag
    QString chiave_;
    // The name of the last start tag as written and its place in voci_, for a name repeated.
    QString ultimoNome_;
    int ultimaVoce_ = -1;
};

// The bytes as text: UTF-8 when they are valid UTF-8, otherwise Windows-1252.
QString DecodificaByte(const QByteArray& byte);

// Empty when the text is well-formed XML without a document type declaration and without a
// start tag of more than kMassimoAttributi attributes, else the message "Il file selezionato
// non è un file XML valido: riga N" (with the cause). frammento: the text is a sequence of
// elements without one root, after an optional XML declaration (the external export).
// avanzamento (when given) is told the share of the text checked, from 0 to 100; a stop gives
// MessaggioAnnullato(). ogniPasso (when given) sees the reader after every token it reads of
// the text itself, so that a further check of the text goes along the same pass.
QString ControllaXml(const QString& testo, bool frammento = false, const Avanzamento& avanzamento = {},
                     const std::function<void(const QXmlStreamReader&)>& ogniPasso = {});

// A refusal of a file's XML (ControllaXml, MessaggioTroppiNomi) said of the file read, which it
// then names: "Il file '<percorso>' non è un file XML valido: riga N (...)". Any other text is
// given back as it is.
QString DelFile(const QString& errore, const QString& percorso);
// How many tokens the XML reader has been asked for by ControllaXml in this process, the reads
// that found the text ended among them: the work of the readers in a measure that no clock
// gives (a token the reader had to read again from its start would count again).
qint64 LettureXml();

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
// The amount of the element's first occurrence as the XML reader gives its text, rounded to
// units; 0 when absent; raises as LeggiImportoXbrl. Made through an Indice of the text.
vb::Valuta ImportoElementoXbrl(const Testo& testo, const QString& nome);
// The amount of the element for the year whose contexts are given: its first occurrence when
// the start tag names one of the contexts, else the second when its start tag does; 0 when
// neither does. The fact's text, as the XML reader gives it, must be an amount
// (ImportoDecimale): otherwise vb::Errore 13 is raised with ErroreImporto's text. Made through
// an Indice of the text: a loader of many names makes the index once.
vb::Valuta LeggiImportoXbrl(const Testo& testo, const QString& nome, const QString& idDurata,
                            const QString& idIstante);
// A number as the program reads numbers from text: leading blanks, optional sign, digits, "."
// and decimals, stopping at the first other character; rounded half away from zero to units.
// nullopt when it does not fit an amount.
std::optional<vb::Valuta> NumeroInUnita(const QString& testo);
// The amount a fact's text gives when it is a decimal number as XML Schema writes one (an
// optional sign, digits with an optional "." and decimals, no exponent, no thousands mark; the
// XML blanks around it, space, tab, CR and LF, collapsed as xs:decimal does), rounded half away
// from zero to units. nullopt when the text is no such number ("", "  ", "abc", "NaN", "INF",
// "1e3", "100,5", "2 800") or does not fit an amount.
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
// every amount (every fact with a unit but a nil one) is a decimal number that fits an amount,
// and its names fit the index. One pass of the XML reader makes the checks and the index,
// which indice (when given) receives for a loading that follows.
QString ControllaIstanza(const Testo& testo, const Avanzamento& avanzamento = {},
                         std::optional<Indice>* indice = nullptr);

// The message of a text whose names do not fit the index (Indice::Completo false).
QString MessaggioTroppiNomi();

}  // namespace LetturaXbrl
