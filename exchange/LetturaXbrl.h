#pragma once
// Reading an XBRL instance of the itcc-ci taxonomy written by another program, and the text
// scanning that also serves the external XML export: the file is held as one text and every
// value is found by the closing tag of its element in an ASCII lower-cased copy, the positions
// applied to the text as read so that values keep their case.
//
// Before any scanning the text passes an XML parser that refuses a document type declaration,
// so no entity of the file is ever expanded; an instance is then checked whole (its periods,
// dates and amounts) before a loader changes anything.
#include "platform/vb/Valuta.h"

#include <QDate>
#include <QString>

namespace LetturaXbrl {

// The bytes as text: UTF-8 when they are valid UTF-8, otherwise Windows-1252.
QString DecodificaByte(const QByteArray& byte);
// The text with A-Z lower-cased and every other character kept (same length).
QString MinuscoloAscii(const QString& testo);

// Empty when the text is well-formed XML without a document type declaration, else the
// message "Il file selezionato non è un file XML valido: riga N" (with the cause). frammento:
// the text is a sequence of elements without one root (the external export).
QString ControllaXml(const QString& testo, bool frammento = false);

// The file read whole and decoded; errore gets a message when it cannot be read.
QString LeggiFile(const QString& percorso, QString* errore);

// True when the text holds one of the accepted itcc-ci namespaces (abb or ese, 2009-02-16 or
// 2011-01-04) under the namespace root of the settings.
bool Accettata(const QString& testo);
// "Abbreviato", "Esteso" or empty.
QString TipoBilancioXbrl(const QString& testo);
bool TassonomiaAbbreviata2009(const QString& testo);

// The raw text value before the closing tag (written whole, "</itcc-ci:X>"); empty when absent.
QString ValoreElementoXbrl(const QString& testo, const QString& chiusura);
// Vowel and apostrophe to the accented vowel, "Euro" to the euro sign, then the five entities
// in one pass.
QString DecodificaTestoXbrl(QString valore);
// The start and end dates of the year ("dd/mm/yyyy"); empty when the periods are missing.
QString DataInizioXbrl(const QString& testo, bool attuale);
QString DataFineXbrl(const QString& testo, bool attuale);
// The context identifiers of the year, with their double quotes.
QString IdContestoDurata(const QString& testo, bool attuale);
QString IdContestoIstante(const QString& testo, bool attuale);
// The element text of the element's first occurrence (name, attributes, ">" and value).
QString ElementoXbrl(const QString& testo, const QString& nome);
// The amount of the element's first occurrence, rounded to units; 0 when absent.
vb::Valuta ImportoElementoXbrl(const QString& testo, const QString& nome);
// The amount of the element for the year whose contexts are given; 0 when not found.
vb::Valuta LeggiImportoXbrl(const QString& testo, const QString& nome, const QString& idDurata,
                            const QString& idIstante);
// A number as the program reads numbers from text: leading blanks, optional sign, digits, "."
// and decimals, stopping at the first other character; rounded half away from zero to units.
// nullopt when it does not fit an amount.
std::optional<vb::Valuta> NumeroInUnita(const QString& testo);

// The whole check of an instance before any change: empty when accepted, else the message.
// The instance is accepted, has two valid dates each of startDate, endDate and instant, and
// every amount (every fact with a unit) fits an amount.
QString ControllaIstanza(const QString& testo);

}  // namespace LetturaXbrl
