/*
 * Composes and recognises the names of the temporary files and journals that work on the archives
 * leaves on disk. Nothing here creates, renames or deletes: the functions handle strings, and a
 * few look at the disk to see which names are taken or present. The tables kProvvisori and kDiari
 * tie each kind to the word in its name, and both directions read them, so a word changed there
 * changes for composing and recognising alike.
 */
#include "archive/NomiDiLavoro.h"

#include "platform/os/File.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace NomiDiLavoro {

namespace {

const QString kDiarioRipristino = QStringLiteral(".Ripristino.diario");

QString conBarra(const QString& cartella) {
    return cartella.endsWith(u'/') ? cartella : cartella + u'/';
}

// The one table of the temporary kinds.
struct VoceProvvisorio {
    Provvisorio tipo;
    const char* motivo;
    Regola regola;
};
// A new kind takes one line here: nomeDelLavoro builds its pattern from motivo and
// RiconosciTemporaneo takes regola. motivo enters the regular expression unescaped, so it must be
// plain letters.
constexpr VoceProvvisorio kProvvisori[] = {
    {Provvisorio::Nuova, "nuova", Regola::Via},
    {Provvisorio::Nuovo, "nuovo", Regola::Via},
    {Provvisorio::Copia, "copia", Regola::Via},
    {Provvisorio::Importa, "importa", Regola::Via},
    {Provvisorio::Ripristino, "ripristino", Regola::Via},
    {Provvisorio::Caricamento, "caricamento", Regola::Via},
    {Provvisorio::Rimozione, "rimozione", Regola::Via},
    {Provvisorio::Eliminato, "eliminato", Regola::Diario},
    {Provvisorio::Accantonato, "accantonato", Regola::Diario},
    {Provvisorio::Sostituito, "sostituito", Regola::Rimetti},
    {Provvisorio::Rinomina, "rinomina", Regola::Diario},
};

struct VoceDiario {
    Diario tipo;
    const char* nome;
    bool accanto;  // the journal lies beside what the work changes, named after it
};
// The restore's journal is the one with accanto false: its name is fixed, in the data folder
// (DiarioRipristino), so TipoDiario passes over it.
constexpr VoceDiario kDiari[] = {
    {Diario::Eliminazione, "eliminazione", true}, {Diario::Creazione, "creazione", true},
    {Diario::Importazione, "importazione", true}, {Diario::Caricamento, "caricamento", true},
    {Diario::Ripristino, "ripristino", false},
};

// The names of the company work, with the engine's side files of an archive among them.
const QRegularExpression& nomeDelLavoro() {
    // For ".dati.db.copia-004217-wal" the groups are ".dati.db.copia-004217", "dati.db", "copia"
    // and "-wal"; the last is empty for the main file.
    static const QRegularExpression re = [] {
        QStringList motivi;
        for (const VoceProvvisorio& v : kProvvisori) motivi << QString::fromLatin1(v.motivo);
        return QRegularExpression(
            QStringLiteral("^(\\.(.+)\\.(%1)-[0-9]{6})(-journal|-wal|-shm|-mj[0-9A-Fa-f]+)?$")
                .arg(motivi.join(u'|')));
    }();
    return re;
}

// A file written whole under its temporary name, and a compaction's copy with its engine files.
const QRegularExpression& nomeSenzaLavoro() {
    // Groups 1 to 3 belong to the first form, the third being always empty, and 4 to 6 to the
    // second. "dati.db.0a1b2c3d.part~" gives "dati.db" in group 2; "dati.db.tmp~-wal" gives it in
    // group 5, with "-wal" in 6.
    static const QRegularExpression re(QStringLiteral(
        "^((.+)\\.[0-9a-f]{8}\\.part~)()$|^((.+)\\.tmp~)(-journal|-wal|-shm|-mj[0-9A-Fa-f]+)?$"));
    return re;
}

}  // namespace

QString Motivo(Provvisorio tipo) {
    for (const VoceProvvisorio& v : kProvvisori)
        if (v.tipo == tipo) return QString::fromLatin1(v.motivo);
    return {};
}

std::optional<Temporaneo> RiconosciTemporaneo(const QString& nome) {
    if (const QRegularExpressionMatch m = nomeDelLavoro().match(nome); m.hasMatch()) {
        Temporaneo t;
        for (const VoceProvvisorio& v : kProvvisori)
            if (m.captured(3) == QLatin1String(v.motivo)) t.regola = v.regola;
        t.base = m.captured(1);
        t.finale = m.captured(2);
        t.laterale = !m.captured(4).isEmpty();
        return t;
    }
    if (const QRegularExpressionMatch m = nomeSenzaLavoro().match(nome); m.hasMatch()) {
        Temporaneo t;
        // Group 1 is filled only by the ".part~" form, so it tells which set of groups to read.
        // regola keeps its initial value, as no entry of the table applies.
        const bool scritto = !m.captured(1).isEmpty();
        t.base = scritto ? m.captured(1) : m.captured(4);
        t.finale = scritto ? m.captured(2) : m.captured(5);
        t.laterale = !scritto && !m.captured(6).isEmpty();
        return t;
    }
    return std::nullopt;
}

namespace {

QString casuale() {
    // Eight lower-case hexadecimal digits, padded with zeros (255 gives "000000ff"): the shape
    // PacchettoDi expects.
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
}

const char* nomeLavoroCopia(LavoroCopia tipo) {
    return tipo == LavoroCopia::Pacchetto ? "tmp" : "preparazione";
}

bool preso(const QString& percorso) {
    // exists() follows links and is false for one whose target is gone, hence isSymLink(). A path
    // that PercorsoReale resolves counts as taken too.
    return QFileInfo::exists(percorso) || QFileInfo(percorso).isSymLink() ||
           !os::PercorsoReale(percorso).isEmpty();
}

}  // namespace

QString NomeLavoroCopia(const QString& pacchetto, LavoroCopia tipo) {
    return pacchetto + u'.' + casuale() + u'.' + QLatin1String(nomeLavoroCopia(tipo));
}

QString PacchettoDi(const QString& percorso, LavoroCopia* tipo) {
    static const QRegularExpression nome(
        QStringLiteral("^(.+)\\.[0-9a-f]{8}\\.(preparazione|tmp)(\\.[0-9A-Za-z]{6})?$"));
    const QRegularExpressionMatch m = nome.match(percorso);
    // The six-character ending is accepted after "tmp" only. "a.zip.0a1b2c3d.tmp" gives "a.zip";
    // on no match the result is empty and *tipo isn't written.
    if (!m.hasMatch() || (m.captured(2) == u"preparazione" && !m.captured(3).isEmpty())) return {};
    if (tipo) *tipo = m.captured(2) == u"tmp" ? LavoroCopia::Pacchetto : LavoroCopia::Preparazione;
    return m.captured(1);
}

QString CopiaNuova(const QString& destinazione) {
    return destinazione + QStringLiteral(".nuovo");
}

QString MessoDaParte(const QString& archivio) {
    const QString err = archivio + QStringLiteral(".err");
    return preso(err) ? NomeDatato(archivio + u'-', QDateTime::currentDateTime(), QStringLiteral(".err"))
                      : err;
}

QString NomeDatato(const QString& prima, const QDateTime& quando, const QString& dopo) {
    const QString base = prima + quando.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString r = base + dopo;
    // The number goes before dopo, so the extension stays last: "-2", then "-3", until a name is
    // free. The name isn't reserved, so it should be used at once.
    for (int n = 2; preso(r); ++n) r = base + u'-' + QString::number(n) + dopo;
    return r;
}

QString Tipo(Diario tipo) {
    for (const VoceDiario& v : kDiari)
        if (v.tipo == tipo) return QString::fromLatin1(v.nome);
    return {};
}

std::optional<Diario> DiarioDelTipo(const QString& tipo) {
    for (const VoceDiario& v : kDiari)
        if (tipo == QLatin1String(v.nome)) return v.tipo;
    return std::nullopt;
}

QString DiarioDi(const QString& percorso, Diario tipo) {
    // Trailing slashes go first, or the name after the last one would be empty: "/dati/2024/" with
    // Creazione gives "/dati/.2024.creazione". A bare name without slashes works too.
    QString p = percorso;
    while (p.size() > 1 && p.endsWith(u'/')) p.chop(1);
    const qsizetype barra = p.lastIndexOf(u'/');
    return p.left(barra + 1) + u'.' + p.mid(barra + 1) + u'.' + Tipo(tipo);
}

std::optional<Diario> TipoDiario(const QString& nome) {
    if (!nome.startsWith(u'.')) return std::nullopt;
    // The length asks for at least one character between the two points: ".x.creazione" has 12 and
    // passes the limit of 9 + 2, "..creazione" has 11 and doesn't.
    for (const VoceDiario& v : kDiari)
        if (v.accanto && nome.endsWith(u'.' + QLatin1String(v.nome), Qt::CaseInsensitive) &&
            nome.size() > qsizetype(qstrlen(v.nome)) + 2)
            return v.tipo;
    return std::nullopt;
}

QString DiarioRipristino(const QString& cartellaDati) {
    return conBarra(cartellaDati) + kDiarioRipristino;
}

bool NomeDiarioRipristino(const QString& nome) {
    if (nome == kDiarioRipristino) return true;
    // Besides the plain name, a hyphen and six digits are accepted, seven characters in all, as in
    // ".Ripristino.diario-000012".
    if (!nome.startsWith(kDiarioRipristino + u'-') || nome.size() != kDiarioRipristino.size() + 7)
        return false;
    for (const QChar c : nome.mid(kDiarioRipristino.size() + 1))
        if (!c.isDigit()) return false;
    return true;
}

QStringList DiariRipristino(const QString& cartellaDati) {
    QStringList r;
    const QString cartella = conBarra(cartellaDati);
    // Hidden is needed because the name starts with a point. The wildcard lets longer names
    // through, so each is checked again in full.
    for (const QString& f : QDir(cartella).entryList({kDiarioRipristino + u'*'},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        if (NomeDiarioRipristino(f)) r << cartella + f;
    return r;
}

}  // namespace NomiDiLavoro
