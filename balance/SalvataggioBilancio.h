#pragma once
// The save of the balance window: in one transaction on the year archive in line
// ("dbEsercizio"), the amounts of every row of the grid (both years, total rows with the
// totals last computed), the derived rows of the abridged format when the full view is
// saved, and the RTF table of the notes (the macro "Bilancio"). Either all of it is stored or,
// on any error, nothing: the archive stays as it was. Values reach the archive as bound
// parameters.
#include "archive/ModificheAltrove.h"
#include "balance/BalanceGrid.h"
#include "platform/db/Database.h"
#include "platform/vb/Errore.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace SalvataggioBilancio {

struct Opzioni {
    bool vistaAbbreviata = false;    // the view saved: only a full view derives the abridged rows
    bool formatoAbbreviato = false;  // the company's format, which the table of the notes follows
    QString dataAttuale;             // the year-end dates of the table's headings, "dd/mm/yyyy"
    QString dataPrecedente;
    // The fingerprint read with the grid's data (Impronta): a save that finds the amounts
    // changed since by another connection (another workstation) stores nothing and fails with
    // kModificatoAltrove. None: the save overwrites whatever is there.
    std::optional<QByteArray> improntaLetta;
    // The grid as it was read with that fingerprint (the amounts the archive held then). When
    // given, a refusal names the items that differ (ModificheAltrove::ElencoDifferenze), and a
    // save without a fingerprint (the user's choice to save over another workstation's amounts)
    // writes only the amounts this grid changed against it over those the archive holds now, with
    // the totals of the view computed again from them.
    const BalanceGrid* letta = nullptr;
};

// The error of a save refused because the amounts changed elsewhere since the grid was read.
constexpr long kModificatoAltrove = ModificheAltrove::kModificatoAltrove;

// The fingerprint of the year's amounts: every row of BilancioUfficiale, which a save
// overwrites. Rows of other tables (a schedule's details), a compaction or a save of the same
// amounts leave it as it was. Read it before the data.
QByteArray Impronta();

// Saves the grid. In the abridged view a derived row that the table does not hold and that
// holds nothing in the grid (a year whose amounts came in before every way in wrote those rows)
// is not known: neither it nor a total above it is written, so the totals stored stay as they
// are. Nothing on success; the error that stopped it otherwise (the transaction
// has been rolled back). improntaScritta (when given, and only on success) receives the
// fingerprint of what the save wrote, read inside its transaction; unita the grid as written
// when the save joined this grid's changes to the amounts stored (Opzioni::letta), else nothing.
std::optional<vb::Errore> Salva(const BalanceGrid& griglia, const Opzioni& opzioni,
                                QByteArray* improntaScritta = nullptr,
                                std::optional<BalanceGrid>* unita = nullptr);

// The year in line as its user leaves it after confirming the balance window on the full
// view and generating the schedules: the grid read from the archive with its totals, saved as
// the window saves it (the company's format, the year's dates), then every generated schedule
// built from the saved amounts and the movement schedules given their rows. The shipped
// demonstration year is made so. Nothing on success, else the error (a failed save leaves
// the archive as it was).
std::optional<vb::Errore> SalvaEsercizioConProspetti();

// The years of the amounts a routine works on.
enum Anni : int { kNessunAnno = 0, kAnnoAttuale = 1, kAnnoPrecedente = 2, kEntrambiGliAnni = 3 };

// A derived row of the abridged format whose figure stored (given by the input) the derivation
// from the full rows replaced with another: the two cannot both hold.
struct Sostituita {
    QString codice;                   // the derived row
    QString voce;                     // the item of the full format whose rows it derives from
    vb::Valuta data[2], derivata[2];  // [0] current year, [1] previous
    bool diversa = false;
};

// Whether the item of the full format (its code) is given in the year (0 current, 1 previous)
// without details of its own, so that its derived rows keep the figures stored.
using Conserva = std::function<bool(const QString& voce, int anno)>;

// The seven derived rows of the abridged format, from the rows stored in BilancioUfficiale:
// the receivables and payables within and beyond twelve months by the chart's column Mesi,
// and the fixed assets ".97" joining an item with its ".98" and ".99" rows. A derived row
// whose sources have no amount gets 0; a derived item of the chart without a row gets one; a
// derived row holding a figure keeps it in a year for which conserva says its item has no
// details of its own. Runs inside the caller's transaction (on "dbEsercizio", or on the
// connection given, for the years given); raises the archive's error. The rows whose figure
// was replaced by a different one.
void AggiornaRigheAbbreviato();
std::vector<Sostituita> AggiornaRigheAbbreviato(const db::ConnessionePtr& c, int anni,
                                                const Conserva& conserva = {});

// The codes of the seven derived rows.
const QStringList& CodiciDerivati();

// The official amounts of a year archive made whole after amounts came in from outside (the
// import from the older program, the accounting product, the previous year, an instance, the
// external XML): a row for every item of the chart (the columns' default amounts, 0), then, for
// the years given (kNessunAnno: the rows alone), with Totali::Ricalcolati the totals of the full
// view computed from the leaves stored (a total given without its leaves keeps its figure) and the
// derived rows of the abridged format: a derived row the input gave is kept where the full view
// has no detail of its item, else it follows the full rows (those replaced by another figure
// are returned, for the user to be told); a group the full view has no detail of takes the
// figure of the abridged view's rows, and the totals above it follow. So every view, the
// printouts and the instance find every row they read, and a save of either view with nothing
// typed writes what the archive holds. Last, every total of both views must hold the sum of its
// items: else BalanceGrid::Superamento. Runs inside the caller's transaction on c; raises the
// archive's error.
enum class Totali {
    Ricalcolati,  // from the leaves stored, as the grid computes them
    ComeScritti   // as the input wrote them (an instance's totals as filed)
};
std::vector<Sostituita> CompletaImporti(const db::ConnessionePtr& c, Anni anni,
                                        Totali totali = Totali::Ricalcolati);

// The replaced rows for the user, one a line: the row, its figures given, the item and what its
// full rows give.
QString DescrizioneSostituite(const std::vector<Sostituita>& sostituite);

// The notes' balance table of the year in line (the macro "Bilancio") written again from the
// stored amounts, in the company's format and with the year's dates: inside the caller's
// transaction (raising the archive's error), or in a transaction of its own (nothing on
// success, else the error; the table is then as it was).
void ScriviTabellaNota();
std::optional<vb::Errore> RiscriviTabellaNota();

// The codes that BilancioUfficiale holds on the connection, case-folded (the archive compares
// texts without regard to case). Raises the archive's error.
QSet<QString> CodiciPresenti(const db::ConnessionePtr& c);

// What the user is told when a save failed: the error and that nothing was saved.
QString MessaggioErrore(const vb::Errore& errore);

}  // namespace SalvataggioBilancio
