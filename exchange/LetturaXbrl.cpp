#include "exchange/LetturaXbrl.h"

#include "exchange/IstanzaXbrl.h"
#include "platform/os/CopiaFile.h"
#include "platform/os/LavoroAvanti.h"
#include "platform/vb/Errore.h"
#include "platform/vb/Stringhe.h"
#include "platform/vb/Windows1252.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QSysInfo>
#include <QXmlStreamReader>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <future>

namespace LetturaXbrl {

namespace {

const QString kNonValido = QStringLiteral("Il file selezionato non è un file XML valido: riga ");
// How many tokens a check reads between two reports of its progress.
constexpr int kPassiAvanzamento = 4096;
// How far the scan for tags of too many attributes goes between two reports to the reader.
constexpr qsizetype kPezzoXml = 16384;
// The tokens every ControllaXml has asked the reader for.
std::atomic<qint64> lettureXml{0};

// The progress of a reader at that position of the text, scaled into the range given.
bool avanza(const Avanzamento& a, qint64 fatto, qint64 totale, int da = 0, int a100 = 100) {
    if (!a) return true;
    const qint64 quota = totale > 0 ? qMin<qint64>(100, fatto * 100 / totale) : 100;
    return a(da + int(quota * (a100 - da) / 100));
}

// How many of the last bytes begin a UTF-8 sequence that the bytes end before it is complete
// (0 when the last sequence is whole).
qsizetype troncata(const char* byte, qsizetype n) {
    for (qsizetype k = 1; k <= qMin<qsizetype>(n, 4); ++k) {
        const uchar c = uchar(byte[n - k]);
        if ((c & 0xC0) == 0x80) continue;  // a byte that continues a sequence
        const qsizetype lunghezza = c >= 0xF8 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return lunghezza > k ? k : 0;
    }
    return 0;
}

// The blanks of XML (space, tab, CR, LF), the only ones xs:decimal collapses.
bool biancoXml(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// The first occurrence of `cosa` at or after `da`, -1 when none: found by its first character,
// whose search is vectorised (that of a text of two or three characters goes one character at
// a time, and a file made large by one comment was walked so).
qsizetype trova(QStringView t, QStringView cosa, qsizetype da) {
    for (qsizetype i = t.indexOf(cosa.front(), da); i >= 0; i = t.indexOf(cosa.front(), i + 1))
        if (t.sliced(i).startsWith(cosa)) return i;
    return -1;
}

QStringView senzaBianchiXml(QStringView t) {
    while (!t.isEmpty() && biancoXml(t.front())) t = t.sliced(1);
    while (!t.isEmpty() && biancoXml(t.back())) t.chop(1);
    return t;
}

// The last occurrence starting at or before `da`; -1 when `da` is before the text's start
// (lastIndexOf counts a negative start from the end of the text, which would find what
// follows).
template <typename Cosa>
qsizetype ultimaDa(const QString& testo, const Cosa& cosa, qsizetype da) {
    return da < 0 ? -1 : testo.lastIndexOf(cosa, da);
}

// The value before the closing tag found at that position: after the last ">" before it.
QString valoreA(const QString& testo, qsizetype posizione) {
    const qsizetype maggiore = ultimaDa(testo, u'>', posizione - 1);
    return testo.mid(maggiore + 1, posizione - maggiore - 1);
}

struct Periodo {
    qsizetype posizione = -1;  // of the closing tag
    QDate data;
};

// The first two occurrences of a period's closing tag with their dates.
QList<Periodo> periodi(const Testo& t, const QString& chiusura) {
    const QString& testo = t.originale();
    const QString& minuscolo = t.minuscolo();
    const QString tag = vb::MinuscolaAscii(chiusura);
    Q_UNUSED(minuscolo);
    QList<Periodo> r;
    for (const bool seconda : {false, true}) {
        const qsizetype p = t.Chiusura(tag, seconda);
        if (p < 0) break;
        r << Periodo{p, QDate::fromString(valoreA(testo, p).trimmed(), Qt::ISODate)};
    }
    return r;
}

// Of the two, the later for the current year (the second when equal), the earlier otherwise.
int scelto(const QList<Periodo>& p, bool attuale) {
    if (p.size() < 2) return -1;
    if (attuale) return p[1].data >= p[0].data ? 1 : 0;
    return p[0].data <= p[1].data ? 0 : 1;
}

QString data(const Testo& testo, const QString& chiusura, bool attuale) {
    const QList<Periodo> p = periodi(testo, chiusura);
    const int i = scelto(p, attuale);
    return i < 0 || !p[i].data.isValid() ? QString() : p[i].data.toString(QStringLiteral("dd/MM/yyyy"));
}

QString idContesto(const Testo& t, const QString& chiusura, bool attuale) {
    const QList<Periodo> p = periodi(t, chiusura);
    const int i = scelto(p, attuale);
    if (i < 0) return {};
    const QString& testo = t.originale();
    const QString& minuscolo = t.minuscolo();
    const qsizetype maggiore = ultimaDa(testo, u'>', p[i].posizione - 1);
    if (maggiore < 0) return {};
    const qsizetype id = ultimaDa(minuscolo, QStringLiteral("id=\""), maggiore - 4);
    if (id < 0) return {};
    const qsizetype apre = id + 3;
    const qsizetype chiude = testo.indexOf(QStringLiteral("\">"), apre + 1);
    if (chiude < 0) return {};
    return testo.mid(apre, chiude - apre + 1);
}

// How far the scan for tags of too many attributes has got: the text before `fino` holds none
// (it ends before the "<" of a tag); `riga` is the line of the first such tag once one is
// found. The scan runs ahead of the parser on another thread, and the parser is given no text
// the scan has not passed.
struct ScansioneAttributi {
    std::atomic<int> passo{0};  // grows at every news of the scan, which the parser waits for
    std::atomic<qsizetype> fino{0};
    std::atomic<qint64> riga{0};
    std::atomic<bool> finita{false};
    const os::LavoroAvanti* avanti = nullptr;  // stopped once the parser has: the scan may stop too
};

// The line of the first start tag with more than kMassimoAttributi attributes; 0 when none.
// One pass over the text, as the parser would tokenise it: comments, character data and
// processing instructions are skipped, and within a tag every "=" outside a quoted value
// begins an attribute. Its progress goes to *scansione as it goes on.
qint64 rigaTroppiAttributi(const QString& testo, ScansioneAttributi* scansione) {
    const QStringView t(testo);
    const qsizetype n = t.size();
    qsizetype segnato = 0;
    const auto fine = [&](qint64 trovata) {
        scansione->riga.store(trovata);
        scansione->fino.store(trovata ? segnato : n);
        scansione->finita.store(true);
        ++scansione->passo;
        scansione->passo.notify_all();
        return trovata;
    };
    const auto salta = [&](qsizetype da, QStringView fine) {
        const qsizetype f = trova(t, fine, da);
        return f < 0 ? n : f + fine.size();
    };
    for (qsizetype i = t.indexOf(u'<'); i >= 0 && i < n; i = t.indexOf(u'<', i)) {
        // Before a tag: what lies before is passed, told about a piece at a time.
        if (i - segnato >= kPezzoXml) {
            if (scansione->avanti->Fermato()) return fine(0);
            segnato = i;
            scansione->fino.store(i);
            ++scansione->passo;
            scansione->passo.notify_all();
        }
        const QStringView resto = t.sliced(i);
        const QChar dopo = i + 1 < n ? t[i + 1] : QChar();
        if (dopo == u'!' && resto.startsWith(u"<!--")) {
            i = salta(i + 4, u"-->");
            continue;
        }
        if (dopo == u'!' && resto.startsWith(u"<![CDATA[")) {
            i = salta(i + 9, u"]]>");
            continue;
        }
        if (dopo == u'?') {
            i = salta(i + 2, u"?>");
            continue;
        }
        int attributi = 0;
        QChar virgolette;
        qsizetype j = i + 1;
        for (; j < n; ++j) {
            const QChar d = t[j];
            if (!virgolette.isNull()) {
                if (d == virgolette) virgolette = QChar();
            } else if (d == u'"' || d == u'\'') {
                virgolette = d;
            } else if (d == u'=') {
                if (++attributi > kMassimoAttributi) return fine(t.first(i).count(u'\n') + 1);
            } else if (d == u'>' || d == u'<') {
                break;
            }
        }
        // A "<" that ends a tag begins the next one.
        i = j < n && t[j] == u'<' ? j : j + 1;
    }
    return fine(0);
}

QString troppiAttributi(qint64 riga) {
    return kNonValido + QString::number(riga) + QStringLiteral(" (un elemento ha più di ") +
           QString::number(kMassimoAttributi) + QStringLiteral(" attributi)");
}

// The text (XML blanks trimmed) written as XML Schema writes a decimal number: an optional
// sign, digits with at most one ".", one digit at least.
bool scrittoComeDecimale(QStringView t) {
    qsizetype i = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
    bool cifre = false, punto = false;
    for (; i < t.size(); ++i) {
        if (t[i] >= u'0' && t[i] <= u'9')
            cifre = true;
        else if (t[i] == u'.' && !punto)
            punto = true;
        else
            return false;
    }
    return cifre;
}

// NumeroInUnita, on a part of a text.
std::optional<vb::Valuta> numeroInUnita(QStringView testo) {
    qsizetype i = 0;
    while (i < testo.size() && biancoXml(testo[i])) ++i;
    bool negativo = false;
    if (i < testo.size() && (testo[i] == u'-' || testo[i] == u'+')) negativo = testo[i++] == u'-';
    int64_t unita = 0;
    for (; i < testo.size() && testo[i].isDigit() && testo[i].unicode() < 128; ++i) {
        if (unita > (INT64_MAX / vb::Valuta::kScala - 9) / 10) return std::nullopt;
        unita = unita * 10 + (testo[i].unicode() - u'0');
    }
    // Half away from zero: the first decimal decides.
    if (i + 1 < testo.size() && testo[i] == u'.' && testo[i + 1] >= u'5' && testo[i + 1] <= u'9') ++unita;
    return vb::Valuta::daIntero(negativo ? -unita : unita);
}

// Why a fact's text is no amount ("non è un numero decimale: ..." or "è troppo grande: ..."),
// the text quoted as read (XML blanks trimmed, control characters as blanks, cut when long);
// empty when it is one.
QString causaImporto(QStringView testo) {
    const QStringView t = senzaBianchiXml(testo);
    const bool scritto = scrittoComeDecimale(t);
    if (scritto && numeroInUnita(t)) return {};
    QString mostrato = t.size() > 40 ? t.first(40).toString() + QStringLiteral("...") : t.toString();
    for (QChar& c : mostrato)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f) c = u' ';
    return (scritto ? QStringLiteral("è troppo grande: \"")
                    : QStringLiteral("non è un numero decimale: \"")) +
           mostrato + u'"';
}

QStringList namespaceAccettati() {
    const QString radice = vb::MinuscolaAscii(IstanzaXbrl::ImpostazioniCorrenti().radice);
    QStringList r;
    for (const char* v : {"abb/", "ese/"})
        for (const char* versione : {"2009-02-16", "2011-01-04"})
            r << radice + QLatin1String(v) + QLatin1String(versione);
    return r;
}

}  // namespace

QString DecodificaByte(const QByteArray& byte) {
    return vb::Windows1252::DaUtf8OWindows1252(byte);
}

// The closing tags of the copy gathered up to `fino` (every one that begins before it, each
// tag's first two positions): a tag not found there is looked for from `fino` on, so that a
// text of more different closing tags than the bound (a comment full of them) is still
// searched as it is written.
struct Testo::Memoria {
    bool raccolte = false;
    QHash<QStringView, std::array<qsizetype, 2>> chiusure;  // views into the lower-cased copy
    qsizetype fino = 0;
    QHash<QString, int> namespacePresenti;  // root -> the bits of namespacePresenti
};

std::shared_ptr<Testo::Memoria> Testo::nuovaMemoria() {
    return std::make_shared<Memoria>();
}

Testo::Testo(const QString& testo) : testo_(testo), memoria_(nuovaMemoria()) {
    std::promise<QString> fatto;
    fatto.set_value(vb::MinuscolaAscii(testo));
    minuscolo_ = fatto.get_future().share();
}

qsizetype Testo::Chiusura(const QString& tag, bool seconda) const {
    const QString& m = minuscolo();
    Memoria& mem = memoria();
    if (!mem.raccolte) {
        mem.raccolte = true;
        const QStringView t(m);
        // A tag like the one before, whose two positions are known, is passed without a lookup
        // (elements of one name nested deep close one after the other).
        QStringView ultimo;
        bool ultimoNoto = false;
        qsizetype i = trova(t, u"</", 0);
        for (; i >= 0; i = trova(t, u"</", i + 1)) {
            const qsizetype chiude = t.indexOf(u'>', i + 2);
            if (chiude < 0) break;
            const QStringView tag = t.sliced(i, chiude + 1 - i);
            if (ultimoNoto && tag == ultimo) continue;
            if (mem.chiusure.size() >= 2 * kMassimoNomi) break;
            auto voce = mem.chiusure.find(tag);
            if (voce == mem.chiusure.end())
                voce = mem.chiusure.insert(tag, std::array<qsizetype, 2>{i, -1});
            else if ((*voce)[1] < 0)
                (*voce)[1] = i;
            ultimo = tag;
            ultimoNoto = (*voce)[1] >= 0;
        }
        mem.fino = i < 0 ? m.size() : i;
    }
    const auto voce = mem.chiusure.constFind(QStringView(tag));
    if (voce != mem.chiusure.cend() && (*voce)[seconda ? 1 : 0] >= 0) return (*voce)[seconda ? 1 : 0];
    if (!seconda) return voce != mem.chiusure.cend() ? (*voce)[0] : m.indexOf(tag, mem.fino);
    const qsizetype prima = voce != mem.chiusure.cend() ? (*voce)[0] : m.indexOf(tag, mem.fino);
    return prima < 0 ? -1 : m.indexOf(tag, qMax(mem.fino, prima + 1));
}

Testo Testo::ConCopiaInCorso(const QString& testo) {
    auto avanti = std::make_shared<os::LavoroAvanti>(os::LavoroAvanti::Genere::Calcolo, 1);
    std::shared_future<QString> minuscolo = avanti->Avvia([testo] { return vb::MinuscolaAscii(testo); });
    return Testo(testo, std::move(minuscolo), std::move(avanti));
}

QString MessaggioAnnullato() {
    return QStringLiteral("Lettura del file annullata: nessun dato è stato modificato.");
}

QString DelFile(const QString& errore, const QString& percorso) {
    const QString selezionato = QStringLiteral("Il file selezionato ");
    if (!errore.startsWith(kNonValido) && errore != MessaggioTroppiNomi()) return errore;
    return QStringLiteral("Il file '") + percorso + QStringLiteral("' ") + errore.mid(selezionato.size());
}

QString MessaggioTroppiNomi() {
    return QStringLiteral("Il file selezionato usa più di ") + QString::number(kMassimoNomi) +
           QStringLiteral(" nomi di elementi diversi: non è un file di bilancio!");
}

qint64 LettureXml() {
    return lettureXml.load();
}

namespace {

// The scan of the text for tags of too many attributes, on another thread ahead of the parser
// (the parser's own check for repeated attributes grows with the square of their number); it
// stops once the parser has.
class ScansioneAvanti {
  public:
    explicit ScansioneAvanti(const QString& testo) {
        stato.avanti = &avanti_;
        finita_ = avanti_.Avvia([this, &testo] {
            try {
                return rigaTroppiAttributi(testo, &stato);
            } catch (...) {
                // The parser waits no more: what the scan raised is raised to it with the outcome.
                stato.finita.store(true);
                ++stato.passo;
                stato.passo.notify_all();
                throw;
            }
        });
    }
    ~ScansioneAvanti() { avanti_.Ferma(); }
    ScansioneAvanti(const ScansioneAvanti&) = delete;
    ScansioneAvanti& operator=(const ScansioneAvanti&) = delete;
    // A tag of too many attributes anywhere in the text is the fault named, as when the scan
    // came first; otherwise the parser's own outcome.
    QString Esito(const QString& delParser) const {
        const qint64 riga = finita_.get();
        return riga ? troppiAttributi(riga) : delParser;
    }

    ScansioneAttributi stato;

  private:
    os::LavoroAvanti avanti_{os::LavoroAvanti::Genere::Calcolo, 1};
    std::shared_future<qint64> finita_;
};

// The blanks that may follow the name of the XML declaration.
bool biancoDopoXml(QChar c) {
    return biancoXml(c) || c == u'?';
}

// Where the XML declaration that opens the text ends (after its "?>", which the reader finds
// outside quoted values), a byte-order mark before it allowed; -1 when the text opens with
// none, or with one that does not end.
qsizetype fineDichiarazione(const QString& testo) {
    const qsizetype apre = testo.startsWith(QChar(0xFEFF)) ? 1 : 0;
    const QStringView t = QStringView(testo).sliced(apre);
    if (!t.startsWith(u"<?xml") || t.size() < 6 || !biancoDopoXml(t[5])) return -1;
    for (qsizetype i = 5; i + 1 < t.size(); ++i) {
        if (t[i] == u'"' || t[i] == u'\'') {
            i = t.indexOf(t[i], i + 1);
            if (i < 0) return -1;
        } else if (t[i] == u'?' && t[i + 1] == u'>') {
            return apre + i + 2;
        }
    }
    return -1;
}

// The text served to the XML reader as a device the reader pulls from, as it pulls a file: the
// reader decodes each block while it stays in the cache and never has to read a token again
// from its start (text given with addData is read again from a token's start when a piece cuts
// it, and a comment of 16 MiB had to be given whole). The text goes as it is held, UTF-16 after
// a byte-order mark, which fixes the encoding: the declaration that opens the text is checked
// by a reader of its own with the encoding locked, as a text given whole is read, and is given
// to this reader as blanks (its line ends kept, so that lines count as in the text), so no
// declared encoding is honoured. The reader is given no text the scan for tags of too many
// attributes has not passed: a block waits for the scan, and the text ends for the reader where
// the scan found such a tag. The elements of a fragment are wrapped in a root of their own,
// after the declaration when there is one.
class TestoPerLettore : public QIODevice {
  public:
    TestoPerLettore(const QString& testo, bool frammento, ScansioneAttributi& scansione)
        : testo_(testo), frammento_(frammento), n_(testo.size()), scansione_(scansione) {
        bianchi_ = qMax<qsizetype>(0, fineDichiarazione(testo));
        const qsizetype primo = testo.startsWith(QChar(0xFEFF)) ? 1 : 0;
        invertito_ =
            QSysInfo::ByteOrder == QSysInfo::LittleEndian && testo.size() > primo && testo[primo].isNull();
        // A fragment's root comes after the declaration that opens the text, else after the one
        // that its first tag is (which the reader refuses as not at the start).
        if (frammento && bianchi_ > 0) {
            radice_ = bianchi_;
        } else if (frammento) {
            const qsizetype apre = testo.indexOf(u'<');
            if (apre >= 0 && QStringView(testo).sliced(apre).startsWith(u"<?xml")) {
                const qsizetype chiude = testo.indexOf(QStringLiteral("?>"), apre);
                if (chiude >= 0) radice_ = chiude + 2;
            }
        }
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }
    // The length the reader reads: the text, with "<radice>" and "</radice>" for a fragment.
    qsizetype Totale() const { return n_ + (frammento_ ? 17 : 0); }

  protected:
    qint64 readData(char* dati, qint64 massimo) override {
        char16_t* a = reinterpret_cast<char16_t*>(dati);
        const qsizetype posto = qsizetype(massimo / 2);
        qsizetype dato = 0;
        // A mark of the text's own serves as the reader's.
        if (!marcato_ && posto > 0) {
            marcato_ = true;
            if (!testo_.startsWith(QChar(0xFEFF))) a[dato++] = 0xFEFF;
        }
        while (dato < posto) {
            if (!fisso_.isEmpty()) {
                const qsizetype k = qMin(posto - dato, fisso_.size());
                std::copy_n(fisso_.utf16(), k, a + dato);
                fisso_ = fisso_.sliced(k);
                dato += k;
                continue;
            }
            if (frammento_ && !radiceData_ && pos_ == radice_) {
                radiceData_ = true;
                fisso_ = u"<radice>";
                continue;
            }
            if (pos_ >= n_) {
                if (frammento_ && !chiusa_) {
                    chiusa_ = true;
                    fisso_ = u"</radice>";
                    continue;
                }
                break;
            }
            // What is ready goes without waiting; the reader's first block has at least two
            // characters, which its first look at the encoding needs.
            const qsizetype limite = passato(dato >= 2);
            if (limite <= pos_) break;  // a tag of too many attributes, or a block to give first
            qsizetype fine = qMin(limite, pos_ + (posto - dato));
            if (frammento_ && !radiceData_ && radice_ > pos_) fine = qMin(fine, radice_);
            // A pair stays whole.
            if (fine < n_ && fine - 1 > pos_ && testo_[fine - 1].isHighSurrogate()) --fine;
            const char16_t* da = reinterpret_cast<const char16_t*>(testo_.constData());
            for (; pos_ < fine && pos_ < bianchi_; ++pos_)
                a[dato++] = da[pos_] == u'\n' || da[pos_] == u'\r' || (pos_ == 0 && da[0] == 0xFEFF)
                                ? da[pos_]
                                : u' ';
            std::copy(da + pos_, da + fine, a + dato);
            dato += fine - pos_;
            pos_ = fine;
        }
        // A text that begins with a null character (no XML, but refused as such) goes big-endian:
        // little-endian, the mark and the null would read as the mark of UTF-32.
        if (invertito_)
            for (qsizetype i = 0; i < dato; ++i) a[i] = qbswap(a[i]);
        return qint64(dato) * 2;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    // How far the text may be given: waits for the scan to pass pos_ unless told not to; pos_
    // or less when the scan found a tag of too many attributes there.
    qsizetype passato(bool nonAttendere) const {
        for (;;) {
            const int passo = scansione_.passo.load();
            if (scansione_.finita.load() || scansione_.fino.load() > pos_ || nonAttendere) break;
            scansione_.passo.wait(passo);
        }
        if (scansione_.finita.load() && scansione_.riga.load() == 0) return n_;
        return scansione_.fino.load();
    }

    const QString& testo_;
    const bool frammento_;
    const qsizetype n_;
    ScansioneAttributi& scansione_;
    qsizetype bianchi_ = 0;  // the declaration that opens the text, given as blanks (a mark before it kept)
    qsizetype radice_ = 0;   // where a fragment's root begins
    qsizetype pos_ = 0;
    QStringView fisso_;  // what is left to give of the root's tags
    bool marcato_ = false, radiceData_ = false, chiusa_ = false;
    bool invertito_ = false;  // served big-endian
};

// The declaration that opens the text read with the encoding locked, as a text given whole
// is read (the reader of the text itself is given it as blanks): the refusal of the XML, or
// empty.
QString ControllaDichiarazione(const QString& testo) {
    const qsizetype fine = fineDichiarazione(testo);
    if (fine < 0) return {};
    QXmlStreamReader x;
    x.addData(QStringView(testo).first(fine).toString() + QStringLiteral("<a/>"));
    while (!x.atEnd()) x.readNext();
    return x.hasError()
               ? kNonValido + QString::number(x.lineNumber()) + QStringLiteral(" (") + x.errorString() + u')'
               : QString();
}

}  // namespace

QString ControllaXml(const QString& testo, bool frammento, const Avanzamento& avanzamento,
                     const std::function<void(const QXmlStreamReader&)>& ogniPasso) {
    ScansioneAvanti scansione(testo);
    if (const QString dichiarazione = ControllaDichiarazione(testo); !dichiarazione.isEmpty())
        return scansione.Esito(dichiarazione);
    TestoPerLettore dispositivo(testo, frammento, scansione.stato);
    QXmlStreamReader x(&dispositivo);
    qint64 passi = 0;
    struct Conta {
        qint64& passi;
        ~Conta() { lettureXml += passi; }
    } conta{passi};
    int profondita = 0;  // of the elements of the text, the added root not counted
    for (;;) {
        x.readNext();
        ++passi;
        // The added root's tags are not the text's.
        const bool radice = frammento && ((x.isStartElement() && profondita++ == 0) ||
                                          (x.isEndElement() && --profondita == 0));
        if (ogniPasso && !radice) ogniPasso(x);
        if (passi % kPassiAvanzamento == 0 && !avanza(avanzamento, x.characterOffset(), dispositivo.Totale()))
            return MessaggioAnnullato();
        if (x.tokenType() == QXmlStreamReader::DTD)
            return scansione.Esito(kNonValido + QString::number(x.lineNumber()) +
                                   QStringLiteral(" (dichiarazione del tipo di documento non ammessa)"));
        if (x.tokenType() == QXmlStreamReader::EntityReference)
            return scansione.Esito(kNonValido + QString::number(x.lineNumber()) +
                                   QStringLiteral(" (entità non ammessa)"));
        if (x.atEnd()) break;
    }
    if (x.hasError())
        return scansione.Esito(kNonValido + QString::number(x.lineNumber()) + QStringLiteral(" (") +
                               x.errorString() + u')');
    return scansione.Esito({});
}

QString LeggiFile(const QString& percorso, QString* errore, const Avanzamento& avanzamento) {
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) {
        *errore = QStringLiteral("Impossibile leggere il file ") + percorso + QStringLiteral(" (") +
                  f.errorString() + u')';
        return {};
    }
    // Refused unread; what is not a plain file (a device, a pipe) is bounded while it is read.
    const bool semplice = !f.isSequential();
    const qint64 dimensione = semplice ? f.size() : 0;
    const auto troppoGrande = [&] {
        *errore = QStringLiteral("Il file ") + percorso + QStringLiteral(" supera il limite di ") +
                  os::TestoByte(kDimensioneMassima) + QStringLiteral(" di un file di bilancio") +
                  (semplice ? QStringLiteral(" (è di ") + os::TestoByte(dimensione) + u')' : QString()) +
                  QStringLiteral(": non è stato letto.");
        return QString();
    };
    if (dimensione > kDimensioneMassima) return troppoGrande();
    const auto illeggibile = [&] {
        *errore = QStringLiteral("Impossibile leggere il file ") + percorso + QStringLiteral(" (") +
                  f.errorString() + u')';
        return QString();
    };
    constexpr qint64 kBlocco = 1024 * 1024;
    // A plain file is decoded as UTF-8 while it is read, each block while it is in the cache,
    // into the text made once at the file's size (UTF-8 gives no more characters than bytes), a
    // sequence cut by a block carried to the next. A file that is no UTF-8 or that has grown
    // since its size was taken is read again, whole, below.
    if (semplice) {
        QString testo(qsizetype(dimensione), Qt::Uninitialized);
        QChar* scritto = testo.data();
        QStringDecoder utf8(QStringDecoder::Utf8);
        QByteArray blocco(qsizetype(kBlocco) + 4, Qt::Uninitialized);
        qsizetype resto = 0, letti = 0;
        bool cresciuto = false;
        for (;;) {
            const qint64 n = f.read(blocco.data() + resto, kBlocco);
            if (n <= 0) break;
            letti += qsizetype(n);
            if (letti > dimensione) {
                cresciuto = true;
                break;
            }
            const qsizetype tutti = resto + qsizetype(n);
            const qsizetype fine = tutti - troncata(blocco.constData(), tutti);
            scritto = utf8.appendToBuffer(scritto, QByteArrayView(blocco).first(fine));
            resto = tutti - fine;
            std::memmove(blocco.data(), blocco.constData() + fine, size_t(resto));
            if (!avanza(avanzamento, letti, dimensione)) {
                *errore = MessaggioAnnullato();
                return {};
            }
        }
        if (f.error() != QFileDevice::NoError) return illeggibile();
        if (!cresciuto && resto == 0 && !utf8.hasError()) {
            testo.truncate(scritto - testo.constData());
            return testo;
        }
        if (!f.seek(0)) return illeggibile();
    }
    QByteArray dati;
    dati.reserve(qsizetype(dimensione));
    for (;;) {
        const QByteArray blocco = f.read(kBlocco);
        if (blocco.isEmpty()) break;
        dati += blocco;
        if (dati.size() > kDimensioneMassima) return troppoGrande();
        if (!avanza(avanzamento, dati.size(), qMax<qint64>(dimensione, dati.size()))) {
            *errore = MessaggioAnnullato();
            return {};
        }
    }
    if (f.error() != QFileDevice::NoError) return illeggibile();
    return DecodificaByte(dati);
}

namespace {

// Which accepted namespaces the text holds (bit i for namespaceAccettati()[i]), found at the
// occurrences of the root they share: one search of the text for all four.
int namespacePresenti(const Testo& testo) {
    const QString radice = vb::MinuscolaAscii(IstanzaXbrl::ImpostazioniCorrenti().radice);
    // Asked for several times of one text (acceptance, format, version): found once.
    QHash<QString, int>& noti = testo.memoria().namespacePresenti;
    if (const auto n = noti.constFind(radice); n != noti.cend()) return *n;
    const auto ricorda = [&](int presenti) {
        noti.insert(radice, presenti);
        return presenti;
    };
    const QStringList n = namespaceAccettati();
    const QString& minuscolo = testo.minuscolo();
    const int tutti = (1 << n.size()) - 1;
    int presenti = 0;
    if (radice.isEmpty()) {
        for (int i = 0; i < n.size(); ++i)
            if (minuscolo.contains(n[i])) presenti |= 1 << i;
        return ricorda(presenti);
    }
    for (qsizetype p = minuscolo.indexOf(radice); p >= 0 && presenti != tutti;
         p = minuscolo.indexOf(radice, p + 1)) {
        const QStringView dopo = QStringView(minuscolo).mid(p);
        for (int i = 0; i < n.size(); ++i)
            if (dopo.startsWith(n[i])) presenti |= 1 << i;
    }
    return ricorda(presenti);
}

}  // namespace

bool Accettata(const Testo& testo) {
    return namespacePresenti(testo) != 0;
}

QString TipoBilancioXbrl(const Testo& testo) {
    const int presenti = namespacePresenti(testo);
    if (presenti & 0b0011) return QStringLiteral("Abbreviato");
    if (presenti & 0b1100) return QStringLiteral("Esteso");
    return {};
}

bool TassonomiaAbbreviata2009(const Testo& testo) {
    return namespacePresenti(testo) & 0b0001;
}

QString ValoreElementoXbrl(const Testo& testo, const QString& chiusura) {
    const qsizetype p = testo.Chiusura(vb::MinuscolaAscii(chiusura));
    return p < 0 ? QString() : valoreA(testo.originale(), p);
}

QString DecodificaTestoXbrl(QString v) {
    for (const char* vocale : {"a", "e", "i", "o", "u"}) {
        static const QHash<QString, QString> accentate{{"a", QStringLiteral("à")},
                                                       {"e", QStringLiteral("è")},
                                                       {"i", QStringLiteral("ì")},
                                                       {"o", QStringLiteral("ò")},
                                                       {"u", QStringLiteral("ù")}};
        v.replace(QLatin1String(vocale) + u'\'', accentate.value(QLatin1String(vocale)));
    }
    v.replace(QStringLiteral("Euro"), QStringLiteral("€"));
    static const std::pair<const char*, QChar> entita[] = {
        {"&amp;", u'&'}, {"&apos;", u'\''}, {"&quot;", u'"'}, {"&gt;", u'>'}, {"&lt;", u'<'}};
    QString r;
    r.reserve(v.size());
    for (qsizetype i = 0; i < v.size();) {
        bool trovata = false;
        if (v[i] == u'&')
            for (const auto& [nome, carattere] : entita)
                if (QStringView(v).mid(i).startsWith(QLatin1String(nome))) {
                    r += carattere;
                    i += qsizetype(qstrlen(nome));
                    trovata = true;
                    break;
                }
        if (!trovata) r += v[i++];
    }
    return r;
}

QString DataInizioXbrl(const Testo& testo, bool attuale) {
    return data(testo, QStringLiteral("</startDate>"), attuale);
}

QString DataFineXbrl(const Testo& testo, bool attuale) {
    return data(testo, QStringLiteral("</endDate>"), attuale);
}

QString IdContestoDurata(const Testo& testo, bool attuale) {
    return idContesto(testo, QStringLiteral("</endDate>"), attuale);
}

QString IdContestoIstante(const Testo& testo, bool attuale) {
    return idContesto(testo, QStringLiteral("</instant>"), attuale);
}

QString ElementoXbrl(const Testo& testo, const QString& nome) {
    if (nome.isEmpty()) return {};
    const QString& minuscolo = testo.minuscolo();
    const QString n = vb::MinuscolaAscii(nome);
    const qsizetype chiude = testo.Chiusura(QStringLiteral("</") + n + u'>');
    if (chiude < 0) return {};
    const qsizetype apre = ultimaDa(minuscolo, u'<' + n, chiude - n.size() - 1);
    const qsizetype inizio = apre < 0 ? 0 : apre + 1;
    return testo.originale().mid(inizio, chiude - inizio);
}

std::optional<vb::Valuta> NumeroInUnita(const QString& testo) {
    return numeroInUnita(testo);
}

std::optional<vb::Valuta> ImportoDecimale(const QString& testo) {
    const QStringView t = senzaBianchiXml(testo);
    if (!scrittoComeDecimale(t)) return std::nullopt;
    return numeroInUnita(t);
}

QString ErroreImporto(const QString& elemento, const QString& testo) {
    const QString causa = causaImporto(testo);
    return causa.isEmpty() ? QString() : QStringLiteral("L'importo di %1 %2").arg(elemento, causa);
}

vb::Valuta ImportoDelFatto(const QString& elemento, const QString& testo) {
    const std::optional<vb::Valuta> v = ImportoDecimale(testo);
    if (!v) throw vb::Errore(13, ErroreImporto(elemento, testo), QStringLiteral("Lettura Xbrl"));
    return *v;
}

vb::Valuta ImportoElementoXbrl(const Testo& testo, const QString& nome) {
    return Indice(testo.originale()).ImportoPrimo(nome);
}

vb::Valuta LeggiImportoXbrl(const Testo& testo, const QString& nome, const QString& idDurata,
                            const QString& idIstante) {
    return Indice(testo.originale()).Importo(nome, idDurata, idIstante);
}

QString ControllaIstanza(const Testo& testo, const Avanzamento& avanzamento, std::optional<Indice>* indice) {
    // The index, and with it the check of the amounts, made along the XML check's own pass.
    Indice letto;
    const QString xml = ControllaXml(
        testo.originale(), false, [&](int p) { return !avanzamento || avanzamento(p * 90 / 100); },
        [&](const QXmlStreamReader& x) { letto.Passo(x); });
    if (!xml.isEmpty()) return xml;
    if (!Accettata(testo))
        return QStringLiteral("Il file selezionato non è di tipo Bilancio Xbrl esteso o abbreviato!");
    for (const char* periodo : {"startDate", "endDate", "instant"}) {
        const QList<Periodo> p = periodi(testo, QStringLiteral("</") + QLatin1String(periodo) + u'>');
        if (p.size() < 2 || !p[0].data.isValid() || !p[1].data.isValid())
            return QStringLiteral(
                       "Il file selezionato non contiene i periodi dei due esercizi (due date valide di ") +
                   QLatin1String(periodo) + QStringLiteral(")!");
    }
    if (const auto& e = letto.PrimoImportoErrato())
        return QStringLiteral("L'importo di %1 alla riga %2 %3. Nessun dato è stato modificato.")
            .arg(e->elemento)
            .arg(e->riga)
            .arg(e->causa);
    if (!letto.Completo()) return MessaggioTroppiNomi();
    if (!avanza(avanzamento, 1, 1)) return MessaggioAnnullato();
    if (indice) indice->emplace(std::move(letto));
    return {};
}

namespace {

const QString kXsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");

// xsi:nil="true" (or "1", blanks around it collapsed): an element without a value.
bool nil(const QXmlStreamAttributes& attributi) {
    for (const QXmlStreamAttribute& a : attributi)
        if (a.name() == u"nil" && a.namespaceUri() == kXsi) {
            const QStringView v = senzaBianchiXml(a.value());
            return v == u"true" || v == u"1";
        }
    return false;
}

// The start tag as the reader gives it: the name, then every namespace declaration and
// attribute as name="value" (a double quote within a value written &quot;, so that a quoted
// identifier is found only as a whole value).
QString apertura(const QXmlStreamReader& x, const QXmlStreamAttributes& attributi) {
    QString r = x.qualifiedName().toString();
    const auto aggiungi = [&r](QStringView nome, QStringView valore) {
        r += u' ';
        r += nome;
        r += u"=\"";
        r += valore.toString().replace(u'"', QStringLiteral("&quot;"));
        r += u'"';
    };
    for (const QXmlStreamNamespaceDeclaration& n : x.namespaceDeclarations())
        aggiungi(
            n.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + n.prefix().toString(),
            n.namespaceUri());
    for (const QXmlStreamAttribute& a : attributi) aggiungi(a.qualifiedName(), a.value());
    return r;
}

}  // namespace

Indice::Indice(const QString& testo) {
    ControllaXml(testo, true, {}, [this](const QXmlStreamReader& x) { Passo(x); });
}

void Indice::Passo(const QXmlStreamReader& x) {
    switch (x.tokenType()) {
        case QXmlStreamReader::StartElement: {
            if (!valore_.isEmpty()) valore_.resize(0);
            const QStringView nome = x.qualifiedName();
            Aperto a;
            if (ultimaVoce_ >= 0 && nome == ultimoNome_) {
                a.voce = ultimaVoce_;
            } else {
                chiave_.resize(nome.size());
                char16_t* chiave = reinterpret_cast<char16_t*>(chiave_.data());
                for (qsizetype i = 0; i < nome.size(); ++i) chiave[i] = vb::MinuscolaAscii(nome[i].unicode());
                if (const auto v = nomi_.constFind(chiave_); v != nomi_.cend()) {
                    a.voce = *v;
                } else if (nomi_.size() < kMassimoNomi) {
                    a.voce = int(voci_.size());
                    nomi_.insert(chiave_, a.voce);
                    voci_.emplace_back();
                } else {
                    completo_ = false;
                }
                ultimoNome_.resize(nome.size());
                std::copy(nome.begin(), nome.end(), ultimoNome_.begin());
                ultimaVoce_ = a.voce;
            }
            const QXmlStreamAttributes attributi = x.attributes();
            a.riga = x.lineNumber();
            if (!nil(attributi)) {
                a.conUnita = attributi.hasAttribute(QStringLiteral("unitRef"));
                if (a.voce >= 0 && voci_[size_t(a.voce)].quante < 2) {
                    Voce& v = voci_[size_t(a.voce)];
                    // The shallowest held is no longer one of the first two when the places
                    // left are taken: this one and those it holds end before it.
                    if (v.aperte == 2 - v.quante) {
                        aperti_[v.livello[0]].tenuto = false;
                        for (int k = 0; k + 1 < v.aperte; ++k) {
                            v.inCorso[k] = std::move(v.inCorso[k + 1]);
                            v.soloNome[k] = v.soloNome[k + 1];
                            v.livello[k] = v.livello[k + 1];
                        }
                        --v.aperte;
                    }
                    v.soloNome[v.aperte] = attributi.isEmpty() && x.namespaceDeclarations().isEmpty();
                    if (!v.soloNome[v.aperte]) v.inCorso[v.aperte] = apertura(x, attributi);
                    v.livello[v.aperte++] = aperti_.size();
                    a.tenuto = true;
                }
            }
            aperti_.push_back(a);
            break;
        }
        case QXmlStreamReader::Characters:
            if (!aperti_.empty() && (aperti_.back().tenuto || aperti_.back().conUnita)) valore_ += x.text();
            break;
        case QXmlStreamReader::EndElement: {
            if (aperti_.empty()) break;
            Aperto& a = aperti_.back();
            if (a.conUnita && !errato_)
                if (QString causa = causaImporto(valore_); !causa.isEmpty())
                    errato_ = ImportoErrato{x.qualifiedName().toString(), a.riga, std::move(causa)};
            // A name's occurrences come in the order their elements end, the inner first.
            // One held is the deepest open element of its name, the last it keeps.
            if (a.tenuto) {
                Voce& v = voci_[size_t(a.voce)];
                --v.aperte;
                v.occorrenze[v.quante++] = {
                    v.soloNome[v.aperte] ? x.qualifiedName().toString() : std::move(v.inCorso[v.aperte]),
                    valore_};
            }
            aperti_.pop_back();
            if (!valore_.isEmpty()) valore_.resize(0);
            break;
        }
        default:  // comments and processing instructions are no tags: the text goes on
            break;
    }
}

const Indice::Voce* Indice::voce(const QString& nome) const {
    const auto v = nomi_.constFind(vb::MinuscolaAscii(nome));
    return v == nomi_.cend() ? nullptr : &voci_[size_t(*v)];
}

vb::Valuta Indice::Importo(const QString& nome, const QString& idDurata, const QString& idIstante) const {
    const Voce* v = nome.isEmpty() ? nullptr : voce(nome);
    if (!v) return {};
    for (int i = 0; i < v->quante; ++i) {
        const Occorrenza& o = v->occorrenze[i];
        if ((!idDurata.isEmpty() && o.apertura.contains(idDurata)) ||
            (!idIstante.isEmpty() && o.apertura.contains(idIstante)))
            return ImportoDelFatto(nome, o.valore);
    }
    return {};
}

vb::Valuta Indice::ImportoPrimo(const QString& nome) const {
    const Voce* v = nome.isEmpty() ? nullptr : voce(nome);
    return v && v->quante > 0 ? ImportoDelFatto(nome, v->occorrenze[0].valore) : vb::Valuta();
}

std::optional<vb::Valuta> Indice::ImportoAnno(const QString& codice, const QString& parola,
                                              QString* letto) const {
    const Voce* v = codice.isEmpty() ? nullptr : voce(codice);
    if (!v) return vb::Valuta();
    for (int i = 0; i < v->quante; ++i) {
        const Occorrenza& o = v->occorrenze[i];
        // The word is looked for in the lower-cased start tag.
        if (!vb::MinuscolaAscii(o.apertura).contains(parola)) continue;
        const std::optional<vb::Valuta> importo = ImportoDecimale(o.valore);
        if (!importo && letto) *letto = o.valore;
        return importo;
    }
    return vb::Valuta();
}

}  // namespace LetturaXbrl
