#pragma once
// The take-over of one year's amounts into the official amounts of the year in line: the
// current year from the year archive of the accounting product Lirana (its settings under
// "Software\Veltrano\Lirana": ArchiviPath, ProgrammaVersione), the previous year from this
// program's archive of the previous fiscal year. The source archive is only read. Each amount
// taken over is rounded to whole units (halves away from zero; an empty amount counts 0); the
// accounting product's amounts also take the sign of their chart row (an item the year's chart
// lacks gets an empty amount). The copy is done whole, in one transaction, or not at all; rows
// whose code the source lacks keep their previous-year amounts, and have no current-year amount
// after the accounting product's, whose balance replaces the year's. In the same transaction the table gets a
// row for every item of the chart, the accounting product's year its full totals and derived rows computed
// from the details taken over (a previous year without derived rows, those from its full rows), and the
// notes' balance table is written again.
#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <optional>

class QWidget;

namespace RipresaValori {

// The oldest version of the accounting product that can hand over its amounts.
QString VersioneMinima();  // "0001.0004.0006"
// True when the version text is not older than the minimum (a plain comparison of the texts).
bool VersioneAdeguata(const QString& versione);

// The code of the previous fiscal year of the company in line: the row of ElencoEsercizi
// ("dbDatiGenerali") whose end is the day before the start given; nothing when there is none.
// Raises the archive's error.
std::optional<QString> EsercizioPrecedente(const QDate& inizioEsercizio);

// The copies into BilancioUfficiale of "dbEsercizio" from the source's BilancioUfficiale, each
// in one transaction. Raise the archive's error (nothing has been written then). The current
// year's column is emptied before the accounting product's amounts come in (its balance replaces
// the year's); the rows of the abridged format it gave that its full rows detail otherwise are
// returned for the user (SalvataggioBilancio::DescrizioneSostituite; empty when none).
QString CopiaAnnoAttuale(const db::ConnessionePtr& origine);
void CopiaAnnoPrecedente(const db::ConnessionePtr& origine);

// The commands of the balance window with their checks, questions and messages (titolo: the
// window's title; data: the year-end date of the year taken over, "dd/mm/yyyy"). True when
// amounts were written.
// "AnnoAttuale", before the wait window: Lirana installed and recent enough.
bool LiranaUtilizzabile(const QString& titolo, QWidget* finestra);
bool RiprendiValoriLirana(const QString& data, const QString& titolo, QWidget* finestra);
bool RiprendiAnnoPrecedente(const QString& data, const QString& titolo, QWidget* finestra);

}  // namespace RipresaValori
