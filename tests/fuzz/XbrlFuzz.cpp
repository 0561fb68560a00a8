// The reader of another program's XBRL instance over any bytes, as the loading window runs it:
// the bytes decoded, the XML check, the whole check of the instance, then the summary's and the
// loader's scans (periods, contexts, company facts, amounts of both years). Beyond "no crash,
// hang or sanitizer report": an instance the checks accept has both years' dates, and the
// scans keep to what they promise (ScansioneXbrl.h).
#include "Fuzz.h"
#include "ScansioneXbrl.h"

#include "exchange/LetturaXbrl.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"

#include <cstdlib>

using namespace LetturaXbrl;

namespace {

// Element names the loader reads, and one taken from the input (its first closing tag), so
// that the scans also run on names the file itself uses.
QStringList Nomi(const QString& testo) {
    QStringList r{QStringLiteral("itcc-ci:TotaleAttivo"),
                  QStringLiteral("itcc-ci:DatiAnagraficiDenominazione"),
                  QStringLiteral("itcc-ci:DatiAnagraficiCodiceFiscale"),
                  QStringLiteral("itcc-ci:DatiAnagraficiCapitaleSociale"),
                  QStringLiteral("itcc-ci:ImposteRedditoEsercizioCorrenti"),
                  QStringLiteral("itcc-ci:UtilePerditaEsercizio")};
    const qsizetype apre = testo.indexOf(QStringLiteral("</"));
    const qsizetype chiude = apre < 0 ? -1 : testo.indexOf(u'>', apre);
    if (chiude > apre + 2) r << testo.mid(apre + 2, chiude - apre - 2);
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzz::AvviaApplicazione(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QString testo = DecodificaByte(QByteArray(reinterpret_cast<const char*>(dati), qsizetype(n)));
    if (vb::MinuscolaAscii(testo).size() != testo.size()) std::abort();
    const bool xml = ControllaXml(testo).isEmpty();
    const bool istanza = ControllaIstanza(testo).isEmpty();
    Accettata(testo);
    TipoBilancioXbrl(testo);
    TassonomiaAbbreviata2009(testo);
    for (bool attuale : {true, false}) {
        const QString inizio = DataInizioXbrl(testo, attuale), fine = DataFineXbrl(testo, attuale);
        // The checks stand before any change: what they accept gives the loader its dates.
        if (xml && istanza && (inizio.isEmpty() || fine.isEmpty())) std::abort();
        const QString durata = IdContestoDurata(testo, attuale);
        const QString istante = IdContestoIstante(testo, attuale);
        fuzz::ControllaContesto(testo, durata, QStringLiteral("</endDate>"));
        fuzz::ControllaContesto(testo, istante, QStringLiteral("</instant>"));
        for (const QString& nome : Nomi(testo)) {
            if (attuale) fuzz::ControllaScansione(testo, nome);
            // A fact that is no amount is refused by a raised error, never read as one.
            try {
                LeggiImportoXbrl(testo, nome, durata, istante);
            } catch (const vb::Errore& e) {
                if (e.Number() != 13) std::abort();
            }
            try {
                ImportoElementoXbrl(testo, nome);
            } catch (const vb::Errore& e) {
                if (e.Number() != 13) std::abort();
            }
            DecodificaTestoXbrl(ValoreElementoXbrl(testo, QStringLiteral("</") + nome + u'>'));
        }
    }
    NumeroInUnita(testo);
    ImportoDecimale(testo);
    return 0;
}
