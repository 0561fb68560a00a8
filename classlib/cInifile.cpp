/*
 * Turns an INI text into a list of lines that keep their own text beside the kind, name and value
 * read from it: searches use the parsed part, a write puts the text back. Readings take the text
 * held in memory when there is one, else they read the file afresh at each call. Writings load the
 * file, change the list, write it back whole and record the outcome for Success and Causa.
 * Section, key and default are state of the object, so they are set before a call; the two form
 * position methods borrow the key, and one also the default, and put them back.
 */
#include "classlib/cInifile.h"

#include "classlib/Classi.h"
#include "platform/os/ErroreSistema.h"
#include "platform/os/PermessiDati.h"
#include "platform/vb/Twips.h"
#include "platform/vb/Windows1252.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QSet>
#include <QWidget>
#include <cerrno>

CORVANE_REGISTRA_CLASSE(classlib::cInifile)

namespace classlib {

namespace {

QString decodifica(const QByteArray& dati) {
    QByteArray d = dati;
    // The UTF-8 byte order mark is no part of the text: kept, it could stand before the bracket of
    // the first line and hide that section.
    if (d.startsWith("\xEF\xBB\xBF")) d.remove(0, 3);
    return vb::Windows1252::DaUtf8OWindows1252(d);
}

enum class TipoRiga { Sezione, Chiave, Altro };

struct Riga {
    QString testo;
    TipoRiga tipo = TipoRiga::Altro;
    QString nome;  // the section or key name
    QString valore;
};

// The line `  Nome = "a b "` gives the key Nome with the value `a b `, its last blank kept by the
// quotes, while testo stays as it was. A line of no known form stays Altro with its text alone,
// which is how a write preserves it.
Riga analizza(const QString& testo) {
    Riga r;
    r.testo = testo;
    const QString t = testo.trimmed();
    if (t.startsWith(u'[')) {
        const int chiusa = t.indexOf(u']');
        // The name ends at the first closing bracket and what follows is ignored. A line that
        // opens a bracket and never closes it is Altro, even if it holds an equals sign.
        if (chiusa > 0) {
            r.tipo = TipoRiga::Sezione;
            r.nome = t.mid(1, chiusa - 1).trimmed();
        }
        return r;
    }
    if (t.startsWith(u';') || t.startsWith(u'#')) return r;
    const int uguale = t.indexOf(u'=');
    if (uguale <= 0) return r;
    r.nome = t.left(uguale).trimmed();
    if (r.nome.isEmpty()) return r;
    r.tipo = TipoRiga::Chiave;
    QString v = t.mid(uguale + 1).trimmed();
    // The size test keeps a value made of a single quote mark from matching itself as a pair. One
    // pair is taken off, not more, which codificaValore relies on.
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.mid(1, v.size() - 2);
    r.valore = v;
    return r;
}

bool uguali(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

struct FileIni {
    QList<Riga> righe;
    QString fineRiga = QStringLiteral("\n");
    bool esiste = false;

    static FileIni leggi(const QString& percorso) {
        QFile file(percorso);
        // A file that cannot be opened counts as one without lines, so readings fall back to the
        // default and a write starts from an empty list.
        if (percorso.isEmpty() || !file.open(QIODevice::ReadOnly)) return {};
        return daTesto(file.readAll());
    }

    static FileIni daTesto(const QByteArray& dati) {
        FileIni f;
        f.esiste = true;
        QString testo = decodifica(dati);
        // One CR LF anywhere makes it the line ending of the whole file at the next write.
        if (testo.contains(QStringLiteral("\r\n"))) f.fineRiga = QStringLiteral("\r\n");
        QStringList linee = testo.split(u'\n');
        // A text that ends in a line break splits into one empty piece too many: "a\nb\n" gives a,
        // b and an empty text. Kept, it would add a blank line at each write.
        if (!linee.isEmpty() && linee.last().isEmpty()) linee.removeLast();
        for (QString& l : linee) {
            if (l.endsWith(u'\r')) l.chop(1);
            f.righe.append(analizza(l));
        }
        return f;
    }

    // Empty when written, else the system's cause of the failure.
    QString scrivi(const QString& percorso, bool temporaneo) const {
        QString testo;
        for (const Riga& r : righe) testo += r.testo + fineRiga;
        const QByteArray dati = testo.toUtf8();
        if (temporaneo) {
            // Written over from the start and cut to its length afterwards: a file emptied
            // and written again is pushed to disk at its closing by the file system.
            QFile file(percorso);
            // Cleared so that a number found after a failure belongs to this attempt; if it is
            // still 0, the cause comes from QFile's own message.
            errno = 0;
            if (file.open(QIODevice::ReadWrite) && file.write(dati) == dati.size() &&
                file.resize(dati.size()) && file.flush())
                return {};
            const int numero = errno;
            return numero != 0 ? os::DescrizioneErroreSistema(numero) : file.errorString();
        }
        const int numero = os::ScriviFileDati(percorso, dati);
        return numero == 0 ? QString() : os::DescrizioneErroreSistema(numero);
    }

    // Index of the section's header, or -1. Names are compared without their surrounding
    // blanks, which the file's lines never keep (a write takes them off too).
    int sezione(const QString& nome) const {
        const QString cercato = nome.trimmed();
        for (int i = 0; i < righe.size(); ++i)
            if (righe[i].tipo == TipoRiga::Sezione && uguali(righe[i].nome, cercato)) return i;
        return -1;
    }
    // One past the last line of the section that starts at the header `inizio`.
    int fineSezione(int inizio) const {
        int i = inizio + 1;
        while (i < righe.size() && righe[i].tipo != TipoRiga::Sezione) ++i;
        return i;
    }
    int chiave(int inizio, const QString& nome) const {
        const QString cercato = nome.trimmed();
        // The search stops at the next header, so a key of the same name in a later section is not
        // taken for this one.
        const int fine = fineSezione(inizio);
        for (int i = inizio + 1; i < fine; ++i)
            if (righe[i].tipo == TipoRiga::Chiave && uguali(righe[i].nome, cercato)) return i;
        return -1;
    }
};

QString codificaValore(const QString& v) {
    const bool virgolette =
        v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front();
    // The added pair is the one analizza takes off: `"a"` is written as `""a""` and reads back as
    // `"a"`. A value with a quote only inside, such as `a"b`, is written as it is.
    if (virgolette || v != v.trimmed()) return u'"' + v + u'"';
    return v;
}

bool nomeValido(const QString& n) {
    // A line break would split the name over two lines, and a NUL would end it early in the lists
    // that INISection and Sections return.
    return !n.trimmed().isEmpty() && !n.contains(u'\n') && !n.contains(u'\r') && !n.contains(QChar(0));
}

}  // namespace

// The text held in memory, read once, with each section's header found by its name (the first
// of a repeated one, as FileIni::sezione finds it): a key costs its section, not the text.
struct cInifile::Letto {
    FileIni file;
    // The positions index file.righe, so the two must stay in step; the object is held as const
    // once built.
    QHash<QString, int> sezioni;  // folded name -> header line

    explicit Letto(const QByteArray& testo) : file(FileIni::daTesto(testo)) {
        for (int i = 0; i < file.righe.size(); ++i) {
            if (file.righe[i].tipo != TipoRiga::Sezione) continue;
            const QString nome = file.righe[i].nome.toCaseFolded();
            if (!sezioni.contains(nome)) sezioni.insert(nome, i);
        }
    }
    int Sezione(const QString& nome) const { return sezioni.value(nome.trimmed().toCaseFolded(), -1); }
};

void cInifile::setTestoLetto(const std::optional<QByteArray>& testo) {
    // The text is parsed here, once. Copies of a cInifile share the parsed result, which is safe
    // to share because nobody changes it.
    letto_ = testo ? std::make_shared<const Letto>(*testo) : nullptr;
}

void cInifile::scritto(const QString& causa) {
    causa_ = causa;
    // Success is derived from the cause: an empty one means 1. A refusal without a cause therefore
    // sets the two fields itself instead of coming through here.
    ultimo_ = causa.isEmpty() ? 1 : 0;
}

QString cInifile::Value() const {
    // The held text's lines as they are (a copy of them per key would cost the whole text).
    FileIni daFile;
    // The reference binds to the held text or to daFile, filled within the expression, so daFile
    // has to be declared first and outlive it.
    const FileIni& f = letto_ ? letto_->file : (daFile = FileIni::leggi(path_));
    const int s = letto_ ? letto_->Sezione(section_) : f.sezione(section_);
    if (s < 0) return default_;
    const int k = f.chiave(s, key_);
    // A key that is present with nothing after its equals sign gives an empty text, not the
    // default.
    return k < 0 ? default_ : f.righe[k].valore;
}

void cInifile::setValue(QString& sValue) {
    sValue.remove(QChar(0));
    QString v = sValue;
    // CR LF goes first so that it becomes one blank and not two. This works on a copy: the
    // caller's text loses only its NULs.
    v.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
    const QString sezione = section_.trimmed();
    const QString chiave = key_.trimmed();
    // Refused are the names whose line would read back as something else: a bracket would cut the
    // section's name, an equals sign the key's, and a leading bracket, semicolon or hash would
    // make a header or a comment of the key.
    if (path_.isEmpty() || !nomeValido(sezione) || sezione.contains(u']') || !nomeValido(chiave) ||
        chiave.contains(u'=') || chiave.startsWith(u'[') || chiave.startsWith(u';') ||
        chiave.startsWith(u'#')) {
        ultimo_ = 0;
        causa_.clear();
        return;
    }
    // The file is read even when a text is held in memory, and that text is not updated: Value
    // keeps answering from it until setTestoLetto is called again.
    FileIni f = FileIni::leggi(path_);
    const int s = f.sezione(sezione);
    if (s < 0) {
        f.righe.append(analizza(u'[' + sezione + u']'));
        f.righe.append(analizza(chiave + u'=' + codificaValore(v)));
    } else {
        const int k = f.chiave(s, chiave);
        if (k >= 0) {
            // The name keeps the spelling of the file, so writing NOME over `Nome = 1` gives
            // `Nome=` and the new value, without the blanks around the sign.
            f.righe[k] = analizza(f.righe[k].nome + u'=' + codificaValore(v));
        } else {
            // After the section's last key, so that comments and blank lines that follow it
            // stay where they are.
            int dopo = s;
            const int fine = f.fineSezione(s);
            for (int i = s + 1; i < fine; ++i)
                if (f.righe[i].tipo == TipoRiga::Chiave) dopo = i;
            // With the header at 3, keys at 4 and 5 and a comment at 6, dopo is 5 and the new line
            // goes in at 6. In a section without keys it goes right under the header.
            f.righe.insert(dopo + 1, analizza(chiave + u'=' + codificaValore(v)));
        }
    }
    scritto(f.scrivi(path_, temporaneo_));
}

void cInifile::DeleteKey() {
    FileIni f = FileIni::leggi(path_);
    const int s = f.sezione(section_);
    const int k = s < 0 ? -1 : f.chiave(s, key_);
    if (k < 0) {
        scritto({});  // nothing to remove
        return;
    }
    // Only the first match goes: if the section repeats the key further down, that line is the one
    // found from now on.
    f.righe.removeAt(k);
    scritto(f.scrivi(path_, temporaneo_));
}

void cInifile::DeleteSection() {
    FileIni f = FileIni::leggi(path_);
    const int s = f.sezione(section_);
    if (s < 0) {
        scritto({});
        return;
    }
    // Takes the header and all up to the next one, comments and blank lines included.
    f.righe.erase(f.righe.begin() + s, f.righe.begin() + f.fineSezione(s));
    scritto(f.scrivi(path_, temporaneo_));
}

QString cInifile::INISection() const {
    FileIni daFile;
    const FileIni& f = letto_ ? letto_->file : (daFile = FileIni::leggi(path_));
    const int s = f.sezione(section_);
    // A section that exists without keys gives an empty text; the default stands only for a
    // missing one.
    if (s < 0) return default_;
    QString r;
    const int fine = f.fineSezione(s);
    for (int i = s + 1; i < fine; ++i)
        if (f.righe[i].tipo == TipoRiga::Chiave) r += f.righe[i].nome + QChar(0);
    return r;
}

void cInifile::setINISection(QString& sValue) {
    (void)sValue;
    DeleteSection();
}

QString cInifile::Sections() const {
    FileIni daFile;
    const FileIni& f = letto_ ? letto_->file : (daFile = FileIni::leggi(path_));
    QString r;
    for (const Riga& riga : f.righe)
        if (riga.tipo == TipoRiga::Sezione) r += riga.nome + QChar(0);
    return r.isEmpty() ? default_ : r;
}

namespace {
// Each run up to a NUL is one name; the walk ends where no further NUL follows.
void dividi(const QString& testo, bool saltaVuoti, QStringList& nomi, long& conta) {
    nomi.clear();
    conta = 0;
    int inizio = 0;
    for (;;) {
        const int nul = testo.indexOf(QChar(0), inizio);
        // Text after the last NUL is dropped: "A\0B\0" gives two names, while a default without a
        // NUL, returned for want of a section, gives none.
        if (nul < 0) break;
        const QString nome = testo.mid(inizio, nul - inizio);
        if (!(saltaVuoti && nome.isEmpty())) {
            nomi.append(nome);
            ++conta;
        }
        inizio = nul + 1;
    }
}
}  // namespace

void cInifile::EnumerateCurrentSection(QStringList& sKey, long& iCount) const {
    dividi(INISection(), false, sKey, iCount);
}

void cInifile::EnumerateAllSections(QStringList& sSections, long& iCount) const {
    dividi(Sections(), true, sSections, iCount);
}

void cInifile::SectionTexts(QStringList& sNames, QStringList& sTexts) const {
    sNames.clear();
    sTexts.clear();
    FileIni daFile;
    const FileIni& f = letto_ ? letto_->file : (daFile = FileIni::leggi(path_));
    QSet<QString> viste;  // folded, as names compare without regard to case
    int corrente = -1;    // where the section being read goes; -1 for lines outside any or repeated
    for (const Riga& r : f.righe) {
        if (r.tipo == TipoRiga::Sezione) {
            const bool ripetuta = viste.contains(r.nome.toCaseFolded());
            // For the headers [A], [B], [a] the third counts as repeated, so its lines are left
            // out and the lists hold A and B.
            corrente = ripetuta ? -1 : int(sNames.size());
            if (!ripetuta) {
                viste.insert(r.nome.toCaseFolded());
                sNames.append(r.nome);
                sTexts.append(QString());
            }
        }
        if (corrente >= 0) sTexts[corrente] += r.testo + u'\n';
    }
}

long cInifile::CLngDefault(const QString& sString, long lDefault) const {
    bool ok = false;
    // "12a", an empty text and 3000000000, which does not fit 32 bits, all give the default.
    const int n = sString.trimmed().toInt(&ok, 10);
    return ok ? n : lDefault;
}

void cInifile::SaveFormPosition(QWidget* frmThis) {
    const QString chiave = key_;
    if (!frmThis) {
        ultimo_ = 0;
        causa_.clear();
        return;
    }
    const Qt::WindowStates stato = frmThis->windowState();
    // A minimised window writes nothing, and the outcome of the previous write stands.
    if (stato & Qt::WindowMinimized) return;
    auto scrivi = [this](const QString& k, long valore) {
        key_ = k;
        QString t = QString::number(valore);
        setValue(t);
        return ultimo_ != 0;
    };
    bool ok = scrivi(QStringLiteral("Maximised"), (stato & Qt::WindowMaximized) ? 1 : 0);
    // A maximised window saves only its state, so the position and size saved earlier remain for
    // when it is restored. The chain below stops at the first failure, whose cause is then the one
    // kept.
    if (ok && !(stato & Qt::WindowMaximized)) {
        const QRect g = frmThis->frameGeometry();
        const double tx = twips::PerPixelX(), ty = twips::PerPixelY();
        ok = scrivi(QStringLiteral("Left"), qRound(g.x() * tx)) &&
             scrivi(QStringLiteral("Top"), qRound(g.y() * ty)) &&
             scrivi(QStringLiteral("Width"), qRound(g.width() * tx)) &&
             scrivi(QStringLiteral("Height"), qRound(g.height() * ty));
    }
    key_ = chiave;
    if (!ok) ultimo_ = 0;
}

void cInifile::LoadFormPosition(QWidget* frmThis, long lMinWidth, long lMinHeight) {
    const QString chiave = key_, predefinito = default_;
    if (!frmThis) {
        ultimo_ = 0;
        causa_.clear();
        return;
    }
    // Any text that is not a number would do: a missing key then makes CLngDefault return the
    // window's present measure, where a numeric default of the caller would be taken for a saved
    // one.
    default_ = QStringLiteral("FAIL");
    auto leggi = [this](const QString& k, long riserva) {
        key_ = k;
        return CLngDefault(Value(), riserva);
    };
    const double tx = twips::PerPixelX(), ty = twips::PerPixelY();
    const QRect g = frmThis->frameGeometry();
    long left = leggi(QStringLiteral("Left"), qRound(g.x() * tx));
    long top = leggi(QStringLiteral("Top"), qRound(g.y() * ty));
    long width = leggi(QStringLiteral("Width"), qRound(g.width() * tx));
    long height = leggi(QStringLiteral("Height"), qRound(g.height() * ty));
    if (width < lMinWidth) width = lMinWidth;
    if (height < lMinHeight) height = lMinHeight;

    const QScreen* schermo = QGuiApplication::primaryScreen();
    const QRect area = schermo ? schermo->geometry() : QRect(0, 0, 1024, 768);
    const long margineX = qRound(4 * tx), margineY = qRound(4 * ty);
    const long schermoL = qRound(area.width() * tx), schermoA = qRound(area.height() * ty);
    // Moves the window back before it shrinks it. With margin 60 and screen 15360, position 15000
    // and size 3000 become position 12300; a size of 20000 goes to position 60 and is cut to
    // 15240.
    auto adatta = [](long& pos, long& dim, long margine, long schermo) {
        if (pos < margine) pos = margine;
        if (pos + dim > schermo - margine) {
            pos = schermo - margine - dim;
            if (pos < margine) pos = margine;
            if (pos + dim > schermo - margine) dim = schermo - pos - margine;
        }
    };
    adatta(left, width, margineX, schermoL);
    adatta(top, height, margineY, schermoA);

    // The cut above may go under the minimum on a small screen; the window then keeps its present
    // place and size.
    if (width >= lMinWidth && height >= lMinHeight) {
        // Left, Top, Width and Height are the outer frame's, as they were saved.
        const QRect interna = frmThis->geometry();
        // resize sets the inner size, so the frame's share comes off: a frame 816 wide around an
        // inner 800 takes 16 from the saved width.
        const int bordoL = g.width() - interna.width(), bordoA = g.height() - interna.height();
        frmThis->move(qRound(left / tx), qRound(top / ty));
        frmThis->resize(qMax(1, qRound(width / tx) - bordoL), qMax(1, qRound(height / ty) - bordoA));
    }
    key_ = QStringLiteral("Maximised");
    // Comes after the move and resize, so that the normal geometry is set before the window is
    // maximised. A missing key counts as 0.
    if (CLngDefault(Value(), 0) != 0) frmThis->setWindowState(frmThis->windowState() | Qt::WindowMaximized);
    key_ = chiave;
    default_ = predefinito;
}

}  // namespace classlib
