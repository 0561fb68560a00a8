#pragma once
// The XBRL instance of the fiscal year in line (taxonomy itcc-ci 2011-01-04, abridged "abb" or
// extended "ese"): built whole as one text from the year archive open as "dbEsercizio" and the
// company in line, lines ended by CR LF. The generation window writes it to a file; the loader
// reads files of this format back.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace IstanzaXbrl {

// The settings of the instance, the same in every context: the itcc-ci namespace root (ending
// with "/itnn/fr/itcc/ci/"), the identifier scheme and the 11-digit entity identifier.
struct Impostazioni {
    QString radice;
    QString schema;
    QString identificativo;
};
// As the settings store has them (defaults in share/corvane/default-settings.conf).
Impostazioni ImpostazioniCorrenti();

// The four dates of the contexts, "yyyy-MM-dd": the year's end and start, the end of the
// previous year (the day before the start) and its start (the start one year earlier; 29
// February becomes 28 February).
struct DateContesti {
    QString fine, inizio, finePrecedente, inizioPrecedente;
};
DateContesti Date(const QDate& inizio, const QDate& fine);

// Builds the instance into the text (which it replaces). conFoglioStile adds the stylesheet line
// of the viewing copy; its href names the stylesheet file beside the copy. The dates and the
// format are those of the company in line. Raises vb::Errore when the archive cannot be read;
// every query it opened is closed on every path.
void GeneraIstanzaXbrl(QString& istanza, bool conFoglioStile);
// A company field written with letters none of which has a letter form in the instance: its
// Italian name and what is filed in its place (blanks, or what is left of it: digits,
// punctuation), blanks around it trimmed.
struct CampoSenzaLettere {
    QString campo;
    QString depositato;
};
// The same with settings given. campiSenzaTesto, when given, receives the company's fields
// that lose every letter so (a text with no character with a letter form at all included).
void GeneraIstanzaXbrl(QString& istanza, bool conFoglioStile, const Impostazioni& impostazioni,
                       QList<CampoSenzaLettere>* campiSenzaTesto = nullptr);

// The steps, in the order GeneraIstanzaXbrl runs them.
void ScriviDichiarazioneXml(QString& istanza);
void ScriviFoglioStile(QString& istanza, bool abbreviato);
void ScriviContestiXbrl(QString& istanza, bool abbreviato, const DateContesti& date,
                        const Impostazioni& impostazioni);
void ScriviDatiAnagrafici(QString& istanza, QList<CampoSenzaLettere>* campiSenzaTesto = nullptr);
void ScriviFattiBilancio(QString& istanza, bool abbreviato);

// The elements of the abridged taxonomy that stand for several details of the full format (A.2 +
// A.3, B.9 c + d + e, B.10 a + b + c, C.16 b + c): the abridged instance files each with the sum
// of its details in their place, and none of the details; the loader puts it back into the first.
struct Combinato {
    QString elemento;
    QStringList voci;
};
const QList<Combinato>& CombinatiAbbreviato();

// Items the chart adds to their total with their own sign (a reduction typed negative) whose
// element the taxonomy subtracts from its total: interim dividends, deferred tax income and the
// income of the tax consolidation ("PA.A.XX1", "E.22.c", "E.22.d"). Their facts carry the
// opposite sign, so that the chart's totals and the taxonomy's agree.
bool SegnoOpposto(const QString& codice);

// The variant word, "abb" or "ese", and the stylesheet file of the variant.
QString Variante(bool abbreviato);
QString FoglioStile(bool abbreviato);

}  // namespace IstanzaXbrl
