#include "balance/SalvataggioBilancio.h"

#include "archive/mDittaInLinea.h"
#include "archive/mStruttureMDB.h"
#include "archive/qdGestioneTabelle.h"
#include "balance/RtfBilancio.h"
#include "notes/ArchivioProspetti.h"
#include "platform/vb/Formato.h"
#include "platform/vb/PassiPerProve.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace g = qdGestioneTabelle;

namespace SalvataggioBilancio {

namespace {

const QString kEsercizio = QStringLiteral("dbEsercizio");

// One derived row: its code, the item of the full format it details, and its sources: the rows
// below the item's code (at any depth) whose chart row has the months value given, or the rows
// of the codes listed.
struct Derivata {
    const char* codice;
    const char* voce;
    char mesi;  // 'a', 'b', or 0 for the rows listed
    std::initializer_list<const char*> righe;
};
const Derivata kDerivate[] = {
    {"AT.C.II.a", "AT.C.II", 'a', {}},
    {"AT.C.II.b", "AT.C.II", 'b', {}},
    {"PA.D.a", "PA.D", 'a', {}},
    {"PA.D.b", "PA.D", 'b', {}},
    {"AT.B.I.97", "AT.B.I", 0, {"AT.B.I", "AT.B.I.98", "AT.B.I.99"}},
    {"AT.B.II.97", "AT.B.II", 0, {"AT.B.II", "AT.B.II.98", "AT.B.II.99"}},
    {"AT.B.III.97", "AT.B.III", 0, {"AT.B.III", "AT.B.III.99"}},
};

// A row of BilancioUfficiale with what the chart says of it.
struct Memorizzata {
    QString codice;         // case folded
    vb::Valuta importo[2];  // [0] current, [1] previous
    QString mesi;
    bool fogliaCompleta = false;  // a leaf of the full view
};

std::vector<Memorizzata> memorizzate(const db::ConnessionePtr& c) {
    std::vector<Memorizzata> r;
    db::Recordset rs;
    rs.Open(
        QStringLiteral("SELECT B.codPianoContiCee, B.ImportoAnnoAttuale, B.ImportoAnnoPrecedente, P.Mesi, "
                       "P.Completo, P.Tipo FROM BilancioUfficiale AS B LEFT JOIN PianoContiCee AS P ON "
                       "B.codPianoContiCee = P.CodiceCee"),
        c, db::adOpenStatic, db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) {
        Memorizzata m;
        m.codice = rs.Value(0).Nz().testo().toCaseFolded();
        m.importo[0] = rs.Value(1).Nz(0).CCur();
        m.importo[1] = rs.Value(2).Nz(0).CCur();
        m.mesi = rs.Value(3).Nz().testo();
        m.fogliaCompleta = !rs.Value(4).IsNull() && rs.Value(4).Nz(false).CBool() &&
                           rs.Value(5).Nz().testo().trimmed() != QLatin1String("M");
        r.push_back(std::move(m));
    }
    return r;
}

bool sorgente(const Derivata& d, const Memorizzata& m) {
    if (d.mesi) {
        const QString prefisso = (QLatin1String(d.voce) + u'.').toCaseFolded();
        return m.codice.startsWith(prefisso) && m.mesi == QLatin1Char(d.mesi);
    }
    for (const char* r : d.righe)
        if (m.codice == QString::fromLatin1(r).toCaseFolded()) return true;
    return false;
}

// True when a leaf of the full view below the item holds an amount in the year.
bool conFoglie(const std::vector<Memorizzata>& righe, const QString& voce, int anno) {
    const QString totale = voce.toCaseFolded();
    return std::any_of(righe.cbegin(), righe.cend(), [&](const Memorizzata& m) {
        return m.fogliaCompleta && !m.importo[anno].zero() && BalanceGrid::NelTotale(totale, m.codice);
    });
}

void scriviRighe(const BalanceGrid& griglia, const db::ConnessionePtr& c, bool vistaAbbreviata) {
    QSet<QString> presenti = CodiciPresenti(c);
    // The derived rows the abridged view shows without the table holding them: not known.
    QStringList ignote;
    if (presenti.isEmpty()) {
        // A year saved for the first time: one row per item of the chart, without amounts.
        c->Execute(QStringLiteral(
            "INSERT INTO BilancioUfficiale (codPianoContiCee) SELECT CodiceCee FROM PianoContiCee"));
        presenti = CodiciPresenti(c);
    } else if (vistaAbbreviata) {
        for (const RigaBilancio& r : griglia.righe)
            if (CodiciDerivati().contains(r.CodiceCee) && !presenti.contains(r.CodiceCee.toCaseFolded()) &&
                r.AnnoAttuale.zero() && r.AnnoPrecedente.zero())
                ignote << r.CodiceCee;
    }
    for (const RigaBilancio& r : griglia.righe) {
        if (ignote.contains(r.CodiceCee) ||
            (r.Totale() && std::any_of(ignote.cbegin(), ignote.cend(), [&](const QString& i) {
                 return BalanceGrid::NelTotale(r.CodiceCee, i);
             })))
            continue;
        const QString chiave = r.CodiceCee.toCaseFolded();
        if (presenti.contains(chiave)) {
            // Every row of the code: a table may hold two.
            c->Execute(
                QStringLiteral("UPDATE BilancioUfficiale SET codPianoContiCee = ?, ImportoAnnoPrecedente "
                               "= ?, ImportoAnnoAttuale = ? WHERE codPianoContiCee = ?"),
                {r.CodiceCee, r.AnnoPrecedente, r.AnnoAttuale, r.CodiceCee});
        } else {
            c->Execute(
                QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee, ImportoAnnoPrecedente, "
                               "ImportoAnnoAttuale) VALUES (?, ?, ?)"),
                {r.CodiceCee, r.AnnoPrecedente, r.AnnoAttuale});
            presenti.insert(chiave);
        }
    }
}

}  // namespace

QSet<QString> CodiciPresenti(const db::ConnessionePtr& c) {
    QSet<QString> codici;
    db::Recordset rs;
    rs.Open(QStringLiteral("SELECT codPianoContiCee FROM BilancioUfficiale"), c, db::adOpenStatic,
            db::adLockReadOnly);
    for (; !rs.Eof(); rs.MoveNext()) codici.insert(rs.Value(0).testo().toCaseFolded());
    return codici;
}

const QStringList& CodiciDerivati() {
    static const QStringList codici = [] {
        QStringList c;
        for (const Derivata& d : kDerivate) c << QString::fromLatin1(d.codice);
        return c;
    }();
    return codici;
}

void AggiornaRigheAbbreviato() {
    AggiornaRigheAbbreviato(g::Connessione(kEsercizio), kEntrambiGliAnni);
}

std::vector<Sostituita> AggiornaRigheAbbreviato(const db::ConnessionePtr& c, int anni,
                                                const Conserva& conserva) {
    std::vector<Sostituita> sostituite;
    if (!(anni & kEntrambiGliAnni)) return sostituite;
    const std::vector<Memorizzata> righe = memorizzate(c);
    QSet<QString> presenti;
    for (const Memorizzata& m : righe) presenti.insert(m.codice);
    for (const Derivata& d : kDerivate) {
        const QString codice = QString::fromLatin1(d.codice);
        const QString voce = QString::fromLatin1(d.voce);
        // A sum over no amount is 0.
        vb::Valuta derivato[2], memorizzato[2];
        for (const Memorizzata& m : righe) {
            for (int anno = 0; anno < 2; ++anno) {
                if (sorgente(d, m)) derivato[anno] += m.importo[anno];
                if (m.codice == codice.toCaseFolded()) memorizzato[anno] += m.importo[anno];
            }
        }
        // A derived item of the chart that the table lacks gets its row, 0 in the year not derived.
        if (!presenti.contains(codice.toCaseFolded()))
            c->Execute(
                QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee) SELECT CodiceCee FROM "
                               "PianoContiCee WHERE CodiceCee = ?"),
                {codice});
        Sostituita s{codice, voce, {memorizzato[0], memorizzato[1]}, {derivato[0], derivato[1]}, false};
        for (int anno = 0; anno < 2; ++anno) {
            if (!(anni & (anno == 0 ? kAnnoAttuale : kAnnoPrecedente))) continue;
            // The figure stored stays where the full view gives its item without the details.
            const bool tiene = !memorizzato[anno].zero() && conserva && conserva(voce, anno);
            if (tiene) continue;
            c->Execute(QStringLiteral("UPDATE BilancioUfficiale SET %1 = ? WHERE codPianoContiCee = ?")
                           .arg(anno == 0 ? QStringLiteral("ImportoAnnoAttuale")
                                          : QStringLiteral("ImportoAnnoPrecedente")),
                       {derivato[anno], codice});
            if (!memorizzato[anno].zero() && memorizzato[anno] != derivato[anno]) s.diversa = true;
        }
        if (s.diversa) sostituite.push_back(s);
    }
    return sostituite;
}

namespace {

// Writes the totals of the grid for the years given, those whose condition holds.
void scriviTotali(const db::ConnessionePtr& c, int anni, const BalanceGrid& griglia,
                  const std::function<bool(const RigaBilancio&, int anno)>& scrivi = {}) {
    for (const RigaBilancio& r : griglia.righe) {
        if (!r.Totale()) continue;
        for (int anno = 0; anno < 2; ++anno) {
            if (!(anni & (anno == 0 ? kAnnoAttuale : kAnnoPrecedente)) || (scrivi && !scrivi(r, anno)))
                continue;
            c->Execute(QStringLiteral("UPDATE BilancioUfficiale SET %1 = ? WHERE codPianoContiCee = ?")
                           .arg(anno == 0 ? QStringLiteral("ImportoAnnoAttuale")
                                          : QStringLiteral("ImportoAnnoPrecedente")),
                       {anno == 0 ? r.AnnoAttuale : r.AnnoPrecedente, r.CodiceCee});
        }
    }
}

}  // namespace

std::vector<Sostituita> CompletaImporti(const db::ConnessionePtr& c, Anni anni, Totali totali) {
    const bool ricalcolaTotali = totali == Totali::Ricalcolati;
    QSet<QString> presenti = CodiciPresenti(c);
    QStringList mancanti;
    {
        db::Recordset rs;
        rs.Open(QStringLiteral("SELECT CodiceCee FROM PianoContiCee ORDER BY Classe, CodiceCee"), c,
                db::adOpenStatic, db::adLockReadOnly);
        for (; !rs.Eof(); rs.MoveNext()) {
            const QString codice = rs.Value(0).Nz().testo();
            if (codice.trimmed().isEmpty() || presenti.contains(codice.toCaseFolded())) continue;
            presenti.insert(codice.toCaseFolded());
            mancanti << codice;
        }
    }
    for (const QString& codice : mancanti)
        c->Execute(QStringLiteral("INSERT INTO BilancioUfficiale (codPianoContiCee) VALUES (?)"), {codice});
    std::vector<Sostituita> sostituite;
    if (anni & kEntrambiGliAnni) {
        // The totals of the full view, as its grid computes them from the leaves stored (a total
        // given without its leaves keeps its figure).
        if (ricalcolaTotali)
            scriviTotali(c, anni, BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Completa, c));
        // The rows of the abridged format the input gave are kept where the full view has no
        // detail of their item; the others follow the full rows.
        const std::vector<Memorizzata> righe = memorizzate(c);
        sostituite = AggiornaRigheAbbreviato(
            c, anni, [&](const QString& voce, int anno) { return !conFoglie(righe, voce, anno); });
        if (ricalcolaTotali) {
            // A group the full view has no detail of takes the figure of the abridged view's rows,
            // then the totals above it follow.
            const BalanceGrid abbreviata = BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Abbreviata, c);
            const std::vector<Memorizzata> dopo = memorizzate(c);
            scriviTotali(c, anni, abbreviata, [&](const RigaBilancio& r, int anno) {
                return !conFoglie(dopo, r.CodiceCee, anno);
            });
            scriviTotali(c, anni, BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Completa, c));
        }
    }
    // Every total of either view holds the sum of its items: else the archive is refused here
    // (BalanceGrid::Superamento), before the amounts are kept.
    BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Completa, c);
    BalanceGrid::LeggiBilancio(BalanceGrid::Vista::Abbreviata, c);
    return sostituite;
}

QString DescrizioneSostituite(const std::vector<Sostituita>& sostituite) {
    QStringList righe;
    const auto cifre = [](const vb::Valuta& v) { return vb::Format(v, QStringLiteral("#,##0.##")); };
    for (const Sostituita& s : sostituite)
        righe << QStringLiteral("%1: dati %2 e %3, le voci di %4 del formato esteso danno %5 e %6")
                     .arg(s.codice, cifre(s.data[0]), cifre(s.data[1]), s.voce, cifre(s.derivata[0]),
                          cifre(s.derivata[1]));
    return righe.join(u'\n');
}

void ScriviTabellaNota() {
    const QString formato = QStringLiteral("dd/mm/yyyy");
    RtfBilancio::ScriviMacroBilancio(RtfBilancio::GeneraRtfBilancio(
        mDittaInLinea::BilancioAbbreviatoInLinea, vb::Format(mDittaInLinea::FineEsercizioInLinea, formato),
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), formato)));
}

std::optional<vb::Errore> RiscriviTabellaNota() {
    try {
        g::EseguiInTransazione(kEsercizio, [] { ScriviTabellaNota(); });
        return std::nullopt;
    } catch (const vb::Errore& e) {
        return e;
    }
}

namespace {

const ModificheAltrove::Controllo kImporti = {
    {{QStringLiteral(
          "SELECT codPianoContiCee, ImportoAnnoPrecedente, ImportoAnnoAttuale FROM BilancioUfficiale "
          "ORDER BY ID"),
      {}}},
    QStringLiteral("Gli importi di bilancio dell'esercizio sono stati modificati da un'altra postazione "
                   "dopo essere stati letti qui."),
    {}};

}  // namespace

QByteArray Impronta() {
    return ModificheAltrove::Impronta(*g::Connessione(kEsercizio), kImporti.letture);
}

namespace {

// For every row of da, the row of a with the same code (the k-th row of a code with the k-th of
// that code), or -1.
std::vector<long> accoppia(const BalanceGrid& da, const BalanceGrid& a) {
    QHash<QString, QList<long>> righe;
    for (long i = 0; i < long(a.righe.size()); ++i) righe[a.righe[size_t(i)].CodiceCee].append(i);
    QHash<QString, int> viste;
    std::vector<long> r;
    r.reserve(da.righe.size());
    for (const RigaBilancio& riga : da.righe) {
        const int k = viste[riga.CodiceCee]++;
        const QList<long> stesse = righe.value(riga.CodiceCee);
        r.push_back(k < stesse.size() ? stesse[k] : -1);
    }
    return r;
}

// The amounts of a row by year: [0] current, [1] previous.
const vb::Valuta& importo(const RigaBilancio& r, int anno) {
    return anno == 0 ? r.AnnoAttuale : r.AnnoPrecedente;
}
vb::Valuta& importo(RigaBilancio& r, int anno) {
    return anno == 0 ? r.AnnoAttuale : r.AnnoPrecedente;
}

QString nomeVoce(const RigaBilancio& r) {
    return r.CodiceCee + u' ' + r.Descrizione.trimmed();
}

// The items of the view that differ: those this grid and the archive (ora) both changed, to
// different amounts, against the grid as read, and those the archive alone changed. Total rows
// follow their items and are not named.
QString differenze(const BalanceGrid& griglia, const BalanceGrid& letta, const BalanceGrid& ora) {
    const std::vector<long> inLetta = accoppia(griglia, letta), inOra = accoppia(griglia, ora);
    QStringList entrambe, altrove;
    for (size_t i = 0; i < griglia.righe.size(); ++i) {
        const RigaBilancio& qui = griglia.righe[i];
        if (qui.Totale() || inLetta[i] < 0 || inOra[i] < 0) continue;
        const RigaBilancio& prima = letta.righe[size_t(inLetta[i])];
        const RigaBilancio& dopo = ora.righe[size_t(inOra[i])];
        bool contesa = false, cambiata = false;
        for (int anno = 0; anno < 2; ++anno) {
            const bool altra = importo(dopo, anno) != importo(prima, anno);
            cambiata = cambiata || altra;
            contesa = contesa || (altra && importo(qui, anno) != importo(prima, anno) &&
                                  importo(qui, anno) != importo(dopo, anno));
        }
        if (contesa)
            entrambe << nomeVoce(qui);
        else if (cambiata)
            altrove << nomeVoce(qui);
    }
    return ModificheAltrove::ElencoDifferenze(entrambe, altrove);
}

// The amounts stored now (ora) with the amounts this grid changed against the grid as read, and
// the totals computed again. A row the grid as read lacks counts as changed.
BalanceGrid unisci(const BalanceGrid& griglia, const BalanceGrid& letta, BalanceGrid ora) {
    const std::vector<long> inLetta = accoppia(griglia, letta), inOra = accoppia(griglia, ora);
    for (size_t i = 0; i < griglia.righe.size(); ++i) {
        const RigaBilancio& qui = griglia.righe[i];
        if (qui.Totale() || inOra[i] < 0) continue;
        RigaBilancio& dopo = ora.righe[size_t(inOra[i])];
        for (int anno = 0; anno < 2; ++anno)
            if (inLetta[i] < 0 || importo(qui, anno) != importo(letta.righe[size_t(inLetta[i])], anno))
                importo(dopo, anno) = importo(qui, anno);
    }
    ora.CalcolaTotaliBilancio();
    return ora;
}

}  // namespace

std::optional<vb::Errore> Salva(const BalanceGrid& griglia, const Opzioni& o, QByteArray* improntaScritta,
                                std::optional<BalanceGrid>* unita) {
    try {
        const db::ConnessionePtr c = g::Connessione(kEsercizio);
        ModificheAltrove::Controllo controllo = kImporti;
        if (o.letta)
            controllo.differenze = [&] {
                return differenze(griglia, *o.letta,
                                  BalanceGrid::LeggiBilancio(BalanceGrid::VistaDi(o.vistaAbbreviata), c));
            };
        std::optional<BalanceGrid> unione;
        QByteArray scritta;
        g::EseguiInTransazione(kEsercizio, [&] {
            ModificheAltrove::Riscrivi(
                *c, controllo, o.improntaLetta,
                [&] {
                    vb::PassoPerProve(QStringLiteral("importi"));
                    // Saved over another workstation's amounts: only what this grid changed.
                    if (o.letta && !o.improntaLetta)
                        unione =
                            unisci(griglia, *o.letta,
                                   BalanceGrid::LeggiBilancio(BalanceGrid::VistaDi(o.vistaAbbreviata), c));
                    scriviRighe(unione ? *unione : griglia, c, o.vistaAbbreviata);
                    vb::PassoPerProve(QStringLiteral("righe dell'abbreviato"));
                    if (!o.vistaAbbreviata) {
                        // An item the full view shows given without its details keeps its abridged rows.
                        const BalanceGrid& scritta = unione ? *unione : griglia;
                        AggiornaRigheAbbreviato(c, kEntrambiGliAnni, [&](const QString& voce, int anno) {
                            const RigaBilancio* r = scritta.Riga(voce);
                            return r && r->Dato(anno);
                        });
                    }
                    vb::PassoPerProve(QStringLiteral("tabella della nota integrativa"));
                    RtfBilancio::ScriviMacroBilancio(
                        RtfBilancio::GeneraRtfBilancio(o.formatoAbbreviato, o.dataAttuale, o.dataPrecedente));
                },
                improntaScritta ? &scritta : nullptr);
            vb::PassoPerProve(QStringLiteral("conferma"));
        });
        ModificheAltrove::DopoLaConferma();
        if (improntaScritta) *improntaScritta = scritta;
        if (unita) *unita = std::move(unione);
        return std::nullopt;
    } catch (const vb::Errore& e) {
        return e;
    }
}

std::optional<vb::Errore> SalvaEsercizioConProspetti() {
    std::optional<BalanceGrid> griglia = BalanceGrid::CaricaBilancio(false);
    if (!griglia)
        return vb::Errore(3078, QStringLiteral("Il piano dei conti dell'esercizio in linea non si legge."));
    Opzioni o;
    o.vistaAbbreviata = false;
    o.formatoAbbreviato = mDittaInLinea::BilancioAbbreviatoInLinea;
    o.dataAttuale = vb::Format(mDittaInLinea::FineEsercizioInLinea, QStringLiteral("dd/mm/yyyy"));
    o.dataPrecedente =
        vb::Format(mDittaInLinea::InizioEsercizioInLinea.addDays(-1), QStringLiteral("dd/mm/yyyy"));
    if (auto errore = Salva(*griglia, o)) return errore;
    try {
        ArchivioProspetti::RigeneraTutti();
    } catch (const vb::Errore& e) {
        return e;
    }
    return std::nullopt;
}

QString MessaggioErrore(const vb::Errore& e) {
    return QStringLiteral(
               "Errore %1 durante il salvataggio degli importi di bilancio:\n%2\n\nSalvataggio NON "
               "effettuato.")
        .arg(e.Number())
        .arg(e.Description());
}

}  // namespace SalvataggioBilancio
