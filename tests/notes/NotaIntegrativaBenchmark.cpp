// The expansion of a whole notes document of the demonstration company: every base text of
// the documents package, with the schedules generated and a balance-sheet table as large as
// the balance window writes, expanded one text at a time as the notes assembly does, and as
// one joined text.
#include "EsercizioProva.h"
#include "notes/CreazioneNotaIntegrativa.h"
#include "notes/mMacro.h"
#include "notes/mProspetti.h"
#include "notes/qdRichText.h"
#include "platform/rtf/LettoreRtf.h"
#include "platform/vb/Formato.h"
#include "platform/zip/Zip.h"

#include <benchmark/benchmark.h>
#include <QRegularExpression>
#include <QTextDocument>

namespace {

using namespace qdRichText;

// The base texts of the package in the order of the notes.
QList<QByteArray> testiBase() {
    const QString pacchetto = QStringLiteral(CORVANE_BUILD_SHARE "/Corvane.ovl");
    QList<QByteArray> testi;
    db::Recordset rs;
    rs.Open("SELECT CodiceMacro FROM Macro WHERE FlagTestoBase ORDER BY Sequenza",
            prova::g::Connessione("dbEsercizio"));
    for (; !rs.Eof(); rs.MoveNext()) {
        const QString nome = rs.Value(0).testo().toUpper().remove(QRegularExpression("[^A-Z0-9]"));
        testi << zipx::LeggiVoce(pacchetto, "AREACONTABILE/NI/" + nome + ".rtf").value_or(QByteArray());
    }
    return testi;
}

// A balance-sheet table of every item of the chart, as the balance window stores it.
void tabellaBilancio(prova::EsercizioProva& anno) {
    db::Recordset rs;
    rs.Open(
        "SELECT Denominazione, ImportoAnnoAttuale, ImportoAnnoPrecedente FROM PianoContiCee LEFT JOIN "
        "BilancioUfficiale ON codPianoContiCee = CodiceCee ORDER BY Classe & CodiceCee",
        prova::g::Connessione("dbEsercizio"));
    QList<int> larghezze{100, 35, 35};
    const TestiRtf allineamenti{AllineaSinistraRtf(), AllineaDestraRtf(), AllineaDestraRtf()};
    QByteArray t = RigaTabellaRtf(larghezze, {"Voce", "Esercizio", "Precedente"}, allineamenti, false, 0);
    for (; !rs.Eof(); rs.MoveNext())
        t += CelleRigaRtf({TestoRtf(rs.Value(0).testo()), TestoRtf(vb::Format(rs.Value(1), "#,##0")),
                           TestoRtf(vb::Format(rs.Value(2), "#,##0"))},
                          allineamenti);
    t += ParagrafoRtf(true);
    anno.c().Execute("UPDATE Macro SET ProspettoRtf = ? WHERE CodiceMacro = 'Bilancio'",
                     {QString::fromLatin1(t)});
}

struct Nota {
    prova::EsercizioProva anno{true};
    QList<QByteArray> testi;
    Nota() {
        mProspetti::VerificaArchivioProspetti(true);
        mProspetti::RigeneraProspettiMovimenti();
        tabellaBilancio(anno);
        testi = testiBase();
    }
};

void TestoPerTesto(benchmark::State& stato) {
    Nota n;
    qint64 byte = 0;
    for (auto _ : stato) {
        QByteArray nota;
        for (int k = 0; k < n.testi.size(); ++k) {
            int inizio = 0, fine = 0;
            EstraiCorpoDocumento(n.testi[k], inizio, fine);
            if (k == 0) nota = n.testi[k].left(inizio - 1);
            QByteArray corpo = n.testi[k].mid(inizio - 1, fine - inizio);
            if (k > 0) corpo.replace("[@INIZIODOCUMENTO]", "");
            nota += mMacro::EspandiMacro(corpo);
        }
        nota += '}';
        byte = nota.size();
        benchmark::DoNotOptimize(nota);
    }
    stato.counters["byte"] = double(byte);
}
BENCHMARK(TestoPerTesto)->Unit(benchmark::kMillisecond);

void TestoUnico(benchmark::State& stato) {
    Nota n;
    QByteArray unico;
    for (const QByteArray& t : n.testi) {
        int inizio = 0, fine = 0;
        EstraiCorpoDocumento(t, inizio, fine);
        unico += t.mid(inizio - 1, fine - inizio);
    }
    for (auto _ : stato) benchmark::DoNotOptimize(mMacro::EspandiMacro(unico));
}
BENCHMARK(TestoUnico)->Unit(benchmark::kMillisecond);

// The assembly itself: bodies cut, later tables joined, macros expanded, the document closed.
void Composizione(benchmark::State& stato) {
    Nota n;
    qint64 byte = 0;
    for (auto _ : stato) {
        const QByteArray nota = CreazioneNotaIntegrativa::UnisciTesti(n.testi);
        byte = nota.size();
        benchmark::DoNotOptimize(nota);
    }
    stato.counters["byte"] = double(byte);
}
BENCHMARK(Composizione)->Unit(benchmark::kMillisecond);

// The program's RTF reader on the whole notes document.
void LetturaNota(benchmark::State& stato) {
    Nota n;
    const QByteArray nota = CreazioneNotaIntegrativa::UnisciTesti(n.testi);
    for (auto _ : stato) {
        QTextDocument d;
        rtf::Leggi(nota, d);
        benchmark::DoNotOptimize(d.characterCount());
    }
}
BENCHMARK(LetturaNota)->Unit(benchmark::kMillisecond);

}  // namespace
