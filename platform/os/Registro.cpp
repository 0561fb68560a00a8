/*
 * Keeps registry-style keys and typed values in one text file, with a bracketed heading for each
 * key and a name=data line for each value. Calls check the key path, take the object's mutex and
 * reload the file when its fingerprint has changed. Changes go through modifica(), which tries
 * them in memory, repeats them on a fresh reading under a lock file and saves. The save starts
 * from the lines as read, so comments, lines not understood and untouched values keep their bytes.
 * Paths and names are compared case-folded but stored as given.
 */
#include "platform/os/Registro.h"

#include "platform/vb/Windows1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QtDebug>
#include <mutex>

#include <sys/stat.h>

#include <cerrno>

namespace os {

// ---------------------------------------------------------------- values

ValoreRegistro ValoreRegistro::Stringa(const QString& testo) {
    // Only the field that belongs to the type is filled here. operator== and scriviDato() look at
    // that field alone, so the others may stay at their defaults.
    ValoreRegistro v;
    v.tipo = REG_SZ;
    v.testo = testo;
    return v;
}

ValoreRegistro ValoreRegistro::StringaEspandibile(const QString& testo) {
    ValoreRegistro v;
    v.tipo = REG_EXPAND_SZ;
    v.testo = testo;
    return v;
}

ValoreRegistro ValoreRegistro::Numero(quint32 numero) {
    ValoreRegistro v;
    v.tipo = REG_DWORD;
    v.numero = numero;
    return v;
}

// Meant for the types kept as raw bytes. With REG_SZ, REG_EXPAND_SZ, REG_DWORD or REG_MULTI_SZ as
// tipo, comparison and writing look at another field and the bytes are ignored.
ValoreRegistro ValoreRegistro::Binario(const QByteArray& dati, quint32 tipo) {
    ValoreRegistro v;
    v.tipo = tipo;
    v.dati = dati;
    return v;
}

ValoreRegistro ValoreRegistro::MultiStringa(const QStringList& testi) {
    ValoreRegistro v;
    v.tipo = REG_MULTI_SZ;
    v.testi = testi;
    return v;
}

// The type is part of the value: the same text as REG_SZ and as REG_EXPAND_SZ is different, so
// ScriviValore() saves a change of type alone.
bool ValoreRegistro::operator==(const ValoreRegistro& altro) const {
    if (tipo != altro.tipo) return false;
    switch (tipo) {
        case REG_SZ:
        case REG_EXPAND_SZ:
            return testo == altro.testo;
        case REG_MULTI_SZ:
            return testi == altro.testi;
        case REG_DWORD:
            return numero == altro.numero;
        default:
            return dati == altro.dati;
    }
}

// ---------------------------------------------------------------- text form

namespace {

const QString kRadice = QStringLiteral("HKEY_CURRENT_USER");

// The one form in which paths and value names are compared and used as hash keys. Folding an
// already folded name changes nothing, and testo() relies on that when it passes folded names to
// sezione() and trova().
QString piega(const QString& s) {
    return s.toCaseFolded();
}

// Text in double quotes with the escapes the reader understands.
QString cita(const QString& s) {
    QString r;
    r.reserve(s.size() + 2);
    r += u'"';
    for (QChar c : s) {
        switch (c.unicode()) {
            case '\\':
                r += QLatin1String("\\\\");
                break;
            case '"':
                r += QLatin1String("\\\"");
                break;
            case '\n':
                r += QLatin1String("\\n");
                break;
            case '\r':
                r += QLatin1String("\\r");
                break;
            case '\t':
                r += QLatin1String("\\t");
                break;
            default:
                // A value must stay on one line, so no control character is written raw: character
                // 1 becomes \x01 and 0x7f becomes \x7f. Two digits are enough for these codes;
                // everything else goes out as it is.
                if (c.unicode() < 0x20 || c.unicode() == 0x7f)
                    r += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
                else
                    r += c;
        }
    }
    r += u'"';
    return r;
}

// Reads a quoted text starting at pos (on the opening quote); pos ends after the closing quote.
bool leggiCitato(const QString& riga, int& pos, QString* out) {
    if (pos >= riga.size() || riga[pos] != u'"') return false;
    // The result is built aside: pos and *out change only when the closing quote is found, so a
    // false return leaves both as they were.
    QString r;
    for (int i = pos + 1; i < riga.size(); ++i) {
        const QChar c = riga[i];
        if (c == u'"') {
            pos = i + 1;
            *out = r;
            return true;
        }
        if (c != u'\\') {
            r += c;
            continue;
        }
        // A backslash as the last character escapes nothing and leaves no closing quote, so the
        // text is refused.
        if (++i >= riga.size()) return false;
        switch (riga[i].unicode()) {
            case '\\':
                r += u'\\';
                break;
            case '"':
                r += u'"';
                break;
            case 'n':
                r += u'\n';
                break;
            case 'r':
                r += u'\r';
                break;
            case 't':
                r += u'\t';
                break;
            case 'x': {
                // Both digits must be there: with i on the 'x' of \x41, positions i + 1 and i + 2
                // hold 4 and 1, and the result is the letter A.
                if (i + 2 >= riga.size()) return false;
                bool ok = false;
                const int codice = riga.mid(i + 1, 2).toInt(&ok, 16);
                if (!ok) return false;
                r += QChar(codice);
                i += 2;
                break;
            }
            // An unknown escape refuses the whole text instead of guessing at it. carica() then
            // keeps the line as not understood, with its bytes unchanged.
            default:
                return false;
        }
    }
    return false;
}

// Two digits for each byte, separated by commas: bytes 0 and 255 give 00,ff. The cast to uchar
// keeps the bytes from 80 up as 80 to ff rather than negative numbers.
QString esadecimale(const QByteArray& dati) {
    QString r;
    for (int i = 0; i < dati.size(); ++i) {
        if (i) r += u',';
        r += QStringLiteral("%1").arg(static_cast<uchar>(dati[i]), 2, 16, QLatin1Char('0'));
    }
    return r;
}

// Empty text is a valid empty array, which is what an empty binary value is written as. One digit
// is accepted for a byte, but "100" is refused because it would not fit in one, and "1,,2" because
// of its empty part. *out is set only on success.
bool leggiEsadecimale(const QString& testo, QByteArray* out) {
    QByteArray r;
    const QString t = testo.trimmed();
    if (!t.isEmpty()) {
        for (const QString& parte : t.split(u',')) {
            bool ok = false;
            const QString p = parte.trimmed();
            const uint b = p.toUInt(&ok, 16);
            if (!ok || p.size() > 2) return false;
            r += static_cast<char>(b);
        }
    }
    *out = r;
    return true;
}

// The inverse of leggiDato(); the two must change together. The number 10 gives dword:0000000a,
// the strings a and b give multi:"a","b", and a type without a form of its own, such as 11, gives
// hex(b): followed by its bytes.
QString scriviDato(const ValoreRegistro& v) {
    switch (v.tipo) {
        case REG_SZ:
            return cita(v.testo);
        case REG_EXPAND_SZ:
            return QStringLiteral("expand:") + cita(v.testo);
        case REG_DWORD:
            return QStringLiteral("dword:%1").arg(v.numero, 8, 16, QLatin1Char('0'));
        case REG_MULTI_SZ: {
            QStringList parti;
            for (const QString& s : v.testi) parti << cita(s);
            return QStringLiteral("multi:") + parti.join(u',');
        }
        case REG_BINARY:
            return QStringLiteral("hex:") + esadecimale(v.dati);
        default:
            return QStringLiteral("hex(%1):").arg(v.tipo, 0, 16) + esadecimale(v.dati);
    }
}

// The type is set before the data is parsed, so after a false return *v may be half filled and
// must be thrown away, as carica() does.
bool leggiDato(const QString& testo, ValoreRegistro* v) {
    const QString t = testo.trimmed();
    int pos = 0;
    // After the closing quote only spaces may follow. A line such as "a" ;note is refused, so a
    // later rewrite cannot silently drop the tail.
    auto citatoFinale = [&](int inizio, QString* out) {
        pos = inizio;
        return leggiCitato(t, pos, out) && t.mid(pos).trimmed().isEmpty();
    };
    if (t.startsWith(u'"')) {
        v->tipo = REG_SZ;
        return citatoFinale(0, &v->testo);
    }
    if (t.startsWith(QLatin1String("expand:"), Qt::CaseInsensitive)) {
        v->tipo = REG_EXPAND_SZ;
        return citatoFinale(7, &v->testo);
    }
    if (t.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const QString cifre = t.mid(6).trimmed();
        v->tipo = REG_DWORD;
        v->numero = cifre.toUInt(&ok, 16);
        // Eight hexadecimal digits are the most a 32-bit number needs; fewer are fine, so dword:a
        // reads as 10.
        return ok && cifre.size() <= 8;
    }
    if (t.startsWith(QLatin1String("multi:"), Qt::CaseInsensitive)) {
        v->tipo = REG_MULTI_SZ;
        v->testi.clear();
        pos = 6;
        while (pos < t.size() && t[pos].isSpace()) ++pos;
        // Nothing after the prefix is an empty list, which differs from multi:"" with its one
        // empty string. Both survive a write and a read.
        if (pos >= t.size()) return true;
        for (;;) {
            QString s;
            if (!leggiCitato(t, pos, &s)) return false;
            v->testi << s;
            while (pos < t.size() && t[pos].isSpace()) ++pos;
            if (pos >= t.size()) return true;
            // Strings must be separated by a comma, and a comma must be followed by another
            // string: after "a", the next turn finds no quote and the value is refused.
            if (t[pos] != u',') return false;
            ++pos;
            while (pos < t.size() && t[pos].isSpace()) ++pos;
        }
    }
    if (t.startsWith(QLatin1String("hex:"), Qt::CaseInsensitive)) {
        v->tipo = REG_BINARY;
        return leggiEsadecimale(t.mid(4), &v->dati);
    }
    if (t.startsWith(QLatin1String("hex("), Qt::CaseInsensitive)) {
        // The type stands in base 16 between the 4 characters of "hex(" and the "):", so hex(b):01
        // is type 11 with one byte.
        const int chiusa = t.indexOf(QLatin1String("):"));
        if (chiusa < 0) return false;
        bool ok = false;
        v->tipo = t.mid(4, chiusa - 4).toUInt(&ok, 16);
        return ok && leggiEsadecimale(t.mid(chiusa + 2), &v->dati);
    }
    return false;
}

// A key path made canonical: root spelled out, no empty parts. Empty when the root is not
// the current user's (or the path has characters a key name cannot hold).
QString normalizza(const QString& chiave, bool* altraRadice = nullptr) {
    if (altraRadice) *altraRadice = false;
    QStringList parti;
    for (const QString& p : chiave.split(u'\\', Qt::SkipEmptyParts)) parti << p;
    if (parti.isEmpty()) return {};
    const QString radice = parti.first().toUpper();
    if (radice != kRadice && radice != QLatin1String("HKCU")) {
        if (altraRadice) *altraRadice = true;
        return {};
    }
    parti[0] = kRadice;
    // The path is written between brackets on a single line, so a control character or a bracket
    // in it could not be read back reliably.
    for (const QString& p : parti)
        for (QChar c : p)
            if (c.unicode() < 0x20 || c == u'[' || c == u']') return {};
    return parti.join(u'\\');
}

// One value of a key. The empty name is the key's default value, written as @ in the file.
struct Valore {
    QString nome;
    ValoreRegistro dato;
};

// One key with a section of its own. Values keep the order in which they were read or added, and
// carica() and ScriviValore() use trova() so that no two differ only in case.
struct Sezione {
    QString percorso;  // canonical, case as first created
    QList<Valore> valori;

    int trova(const QString& nome) const {
        const QString p = piega(nome);
        for (int i = 0; i < valori.size(); ++i)
            if (piega(valori[i].nome) == p) return i;
        return -1;
    }
};

// Tells one version of the file from another without reading it. Two missing files compare equal,
// so an absent file is not looked into again at each call. The inode helps when a replaced file
// has the same size and time as the old one.
struct Impronta {
    bool esiste = false;
    quint64 inode = 0;
    qint64 dimensione = 0;
    qint64 secondi = 0;
    qint64 nanosecondi = 0;
    bool operator==(const Impronta& a) const {
        return esiste == a.esiste && inode == a.inode && dimensione == a.dimensione && secondi == a.secondi &&
               nanosecondi == a.nanosecondi;
    }
};

// The lines of the file as bytes, each without its "\n" (a "\r" before it stays); a last
// line without "\n" is a line too.
QList<QByteArray> righeGrezze(const QByteArray& dati) {
    // Text ending in "\n" splits into one empty piece too many: "a\nb\n" gives a, b and an empty
    // one, dropped here. Otherwise testo(), which ends each line with "\n", would add a blank line
    // at every save. Empty data gives no lines.
    QList<QByteArray> righe = dati.split('\n');
    if (!righe.isEmpty() && righe.last().isEmpty()) righe.removeLast();
    return righe;
}

// The file is written in UTF-8; a line of a hand-edited file saved in the Windows code page is
// read as such, line by line, so one such line does not spoil the others.
QString testoRiga(const QByteArray& grezza, bool prima) {
    // Only the text to be parsed loses the byte order mark and the "\r"; the raw line kept for the
    // rewrite still has them.
    QString riga = vb::Windows1252::DaUtf8OWindows1252(grezza);
    if (prima && riga.startsWith(QChar(0xFEFF))) riga.remove(0, 1);  // an editor's BOM
    if (riga.endsWith(u'\r')) riga.chop(1);
    return riga;
}

// What one line of the file is, as it was read. A rewrite keeps the bytes of every line it
// does not change: comments, lines it does not understand, and values written by hand in
// another encoding stay as they were.
struct RigaFile {
    // Altro is a blank line or a comment, Incompresa a line that could not be parsed. testo()
    // copies both as they are, while Intestazione and Valore lines depend on what the sections
    // hold at that moment.
    enum Tipo { Altro, Intestazione, Valore, Incompresa };
    Tipo tipo = Altro;
    QByteArray grezza;
    QString sezione;  // folded path of the section it belongs to
    QString nome;     // folded value name
    // The value as this line gave it. testo() compares it with the current one to decide between
    // the original bytes and a new line.
    ValoreRegistro letto;
    bool ultima = false;      // the last line of that value: the one the reader keeps
    bool interrompe = false;  // a section heading not understood: what follows is read in no section
};

Impronta improntaDi(const QString& file) {
    Impronta i;
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return i;
    i.esiste = true;
    i.inode = st.st_ino;
    i.dimensione = st.st_size;
    i.secondi = st.st_mtim.tv_sec;
    i.nanosecondi = st.st_mtim.tv_nsec;
    return i;
}

}  // namespace

// ---------------------------------------------------------------- the store

struct Registro::Stato {
    // Set only by the constructor, which is why File() and Leggibile() read it without the mutex.
    QString file;
    // Held by the public methods that touch the fields below; the methods of Stato expect it held
    // and must not take it, since it is not recursive. The fields are mutable because const
    // readings may reload the file.
    mutable std::mutex mutex;
    mutable Impronta letta;
    mutable bool caricato = false;
    mutable QList<Sezione> sezioni;
    mutable QHash<QString, int> indice;  // folded path -> position in sezioni
    mutable QString errore;
    mutable bool illeggibile = false;  // the file is there but could not be read
    mutable QList<RigaFile> righe;     // the file as read, line by line

    // Needed whenever sections are removed or the list is replaced, since the positions in indice
    // are then wrong. crea() only appends and adds its own entry.
    void reindicizza() const {
        indice.clear();
        for (int i = 0; i < sezioni.size(); ++i) indice.insert(piega(sezioni[i].percorso), i);
    }

    // Brings the sections in line with the file, and does nothing while the fingerprint is the one
    // of the last reading. A missing file gives an empty store; one that cannot be opened does
    // too, but sets illeggibile so that modifica() refuses to write over it.
    void carica() const {
        const Impronta ora = improntaDi(file);
        if (caricato && ora == letta) return;
        sezioni.clear();
        righe.clear();
        QFile f(file);
        illeggibile = ora.esiste && !f.open(QIODevice::ReadOnly);
        if (ora.esiste && !illeggibile) {
            Sezione* corrente = nullptr;
            QHash<QString, int> ultime;  // folded section and name -> its last line
            QList<int> incomprese;
            const QList<QByteArray> grezze = righeGrezze(f.readAll());
            for (int n = 0; n < grezze.size(); ++n) {
                RigaFile r;
                r.grezza = grezze[n];
                const QString t = testoRiga(r.grezza, n == 0).trimmed();
                auto incompresa = [&] {
                    r.tipo = RigaFile::Incompresa;
                    incomprese << n + 1;
                };
                if (t.isEmpty() || t.startsWith(u';') || t.startsWith(u'#')) {
                    r.tipo = RigaFile::Altro;
                } else if (t.startsWith(u'[')) {
                    corrente = nullptr;
                    const QString percorso =
                        t.endsWith(u']') ? normalizza(t.mid(1, t.size() - 2)) : QString();
                    if (percorso.isEmpty()) {
                        incompresa();  // another root, or not a key path: its values are not read
                        r.interrompe = true;
                    } else {
                        const QString p = piega(percorso);
                        // indice still describes the previous reading here, so the search runs
                        // over the list. A heading repeated later in the file continues the same
                        // section.
                        for (Sezione& sz : sezioni)
                            if (piega(sz.percorso) == p) corrente = &sz;
                        if (!corrente) {
                            sezioni.append({percorso, {}});
                            // An append may move the elements of sezioni, so the pointer is taken
                            // again after it. Nothing else appends to sezioni while corrente is in
                            // use.
                            corrente = &sezioni.last();
                        }
                        r.tipo = RigaFile::Intestazione;
                        r.sezione = p;
                    }
                } else {
                    QString nome;
                    int pos = 0;
                    ValoreRegistro v;
                    // A value before the first heading, or below a heading not understood, belongs
                    // to no section: it is kept as a line but not read.
                    bool ok = corrente != nullptr;
                    if (ok && t.startsWith(u'@'))
                        pos = 1;
                    else if (ok)
                        ok = leggiCitato(t, pos, &nome);
                    while (ok && pos < t.size() && t[pos].isSpace()) ++pos;
                    ok = ok && pos < t.size() && t[pos] == u'=' && leggiDato(t.mid(pos + 1), &v);
                    if (!ok) {
                        incompresa();
                    } else {
                        const int gia = corrente->trova(nome);
                        if (gia >= 0)
                            corrente->valori[gia].dato = v;  // the later line wins
                        else
                            corrente->valori.append({nome, v});
                        r.tipo = RigaFile::Valore;
                        r.sezione = piega(corrente->percorso);
                        r.nome = piega(nome);
                        r.letto = v;
                        // A later line of the same value replaces the earlier index, so after the
                        // loop this holds the last one. The "\n" separates the two parts without
                        // ambiguity, because normalizza() lets no control character into a path.
                        ultime.insert(r.sezione + u'\n' + r.nome, int(righe.size()));
                    }
                }
                righe.append(r);
            }
            for (int i : std::as_const(ultime)) righe[i].ultima = true;
            if (!incomprese.isEmpty()) segnalaIncomprese(incomprese, ora);
        }
        reindicizza();
        // This fingerprint was taken before the reading. If the file changes meanwhile, the next
        // call sees a different one and reads again.
        letta = ora;
        caricato = true;
    }

    // Lines the reader does not understand are told once per version of the file, and kept.
    void segnalaIncomprese(const QList<int>& numeri, const Impronta& versione) const {
        // The last version told of each file: a file edited again and again by hand does not
        // make the process keep every version it has seen.
        static std::mutex m;
        // Shared by all the Registro objects of the process, hence a mutex of its own besides that
        // of each object. Several objects on one file path give one warning for each version.
        static QHash<QString, QString> segnalati;
        const QString chiave =
            QStringLiteral("%1 %2 %3").arg(versione.inode).arg(versione.secondi).arg(versione.nanosecondi);
        std::lock_guard l(m);
        if (segnalati.value(file) == chiave) return;
        segnalati.insert(file, chiave);
        QStringList n;
        for (int x : numeri) n << QString::number(x);
        qWarning().noquote() << QStringLiteral(
                                    "Impostazioni: il file \"%1\" ha righe non comprensibili (%2), "
                                    "lasciate come sono e non lette")
                                    .arg(file, n.join(QStringLiteral(", ")));
    }

    // The line without its "\n", in UTF-8 whatever the encoding of the line it replaces.
    static QByteArray rigaValore(const Valore& v) {
        return ((v.nome.isEmpty() ? QStringLiteral("@") : cita(v.nome)) + u'=' + scriviDato(v.dato)).toUtf8();
    }

    // The text of the file: the lines read, with the values changed since rewritten, the
    // deleted ones left out and the new ones added at the end of their section's last block.
    QByteArray testo() const {
        QByteArray out;
        QSet<QString> sezioniScritte;
        QSet<QString> valoriScritti;       // those of the file are written at their own line
        QHash<QString, int> ultimoBlocco;  // folded section -> the line of its last heading
        for (int i = 0; i < righe.size(); ++i) {
            if (righe[i].tipo == RigaFile::Valore)
                valoriScritti.insert(righe[i].sezione + u'\n' + righe[i].nome);
            if (righe[i].tipo == RigaFile::Intestazione) ultimoBlocco.insert(righe[i].sezione, i);
        }
        const Sezione* corrente = nullptr;
        int blocco = -1;
        // Ends the block being copied. Only when it is the last block of its section are the
        // values added that have no line in the file; the lines of the others come out in the loop
        // below.
        auto chiudi = [&] {
            if (!corrente || ultimoBlocco.value(piega(corrente->percorso), -1) != blocco) return;
            const QString p = piega(corrente->percorso);
            for (const Valore& v : corrente->valori)
                if (!valoriScritti.contains(p + u'\n' + piega(v.nome))) {
                    out += rigaValore(v) + '\n';
                    valoriScritti.insert(p + u'\n' + piega(v.nome));
                }
        };
        bool viva = true;  // the section of the lines being copied still exists
        for (int n = 0; n < righe.size(); ++n) {
            const RigaFile& r = righe[n];
            switch (r.tipo) {
                case RigaFile::Intestazione:
                    chiudi();
                    blocco = n;
                    corrente = sezione(r.sezione);
                    viva = corrente != nullptr;
                    if (viva) {
                        out += r.grezza + '\n';
                        sezioniScritte.insert(r.sezione);
                    }
                    break;
                case RigaFile::Valore: {
                    const Sezione* sz = viva ? sezione(r.sezione) : nullptr;
                    const int i = sz ? sz->trova(r.nome) : -1;
                    // This drops every line of a deleted value, the overridden ones too. If an
                    // earlier duplicate stayed, the next reading would bring the value back with
                    // its old data.
                    if (i < 0) break;  // deleted with its key or by itself
                    // With x=dword:1 and later x=dword:2 in the file, setting x to 3 rewrites only
                    // the second line. The first is overridden anyway and keeps its bytes, as does
                    // the last line when its value has not changed.
                    if (!r.ultima || sz->valori[i].dato == r.letto)
                        out += r.grezza + '\n';
                    else
                        out += rigaValore(sz->valori[i]) + '\n';
                    break;
                }
                case RigaFile::Altro:
                case RigaFile::Incompresa:
                    if (r.interrompe) {
                        // The pending values must go out before this heading; written below it,
                        // they would be read in no section.
                        chiudi();
                        corrente = nullptr;
                    }
                    out += r.grezza + '\n';
                    break;
            }
        }
        chiudi();
        // What is left are the sections created since the reading, which have no heading in the
        // file. They go at the end, each after a blank line unless the file is empty.
        for (const Sezione& sz : sezioni) {
            if (sezioniScritte.contains(piega(sz.percorso))) continue;
            if (!out.isEmpty()) out += '\n';
            out += (u'[' + sz.percorso + u']').toUtf8() + '\n';
            for (const Valore& v : sz.valori) out += rigaValore(v) + '\n';
        }
        return out;
    }

    bool salva() {
        // The text combines righe and sezioni, so both must come from the same reading; modifica()
        // makes sure of it by reloading under the lock.
        const QByteArray contenuto = testo();
        const QString cartella = QFileInfo(file).absolutePath();
        if (!QDir().mkpath(cartella)) {
            errore = QStringLiteral("Impossibile creare la cartella delle impostazioni \"%1\"").arg(cartella);
            return false;
        }
        // The contents go to a temporary file that takes the place of the real one only at
        // commit(), so a failed write leaves the old settings there. The result of write() needs
        // no check: commit() fails after a write error.
        QSaveFile sf(file);
        if (!sf.open(QIODevice::WriteOnly)) {
            errore = QStringLiteral("Impossibile scrivere il file delle impostazioni \"%1\": %2")
                         .arg(file, sf.errorString());
            return false;
        }
        // Set before the contents are written, so that the temporary file is already limited to
        // its owner when they go in.
        sf.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        sf.write(contenuto);
        if (!sf.commit()) {
            errore = QStringLiteral("Impossibile scrivere il file delle impostazioni \"%1\": %2")
                         .arg(file, sf.errorString());
            return false;
        }
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Read again at the next call, so that the lines kept match the file.
        caricato = false;
        return true;
    }

    // Runs a change on a fresh reading under the lock file, and saves it when it says so. A
    // change that finds nothing to do on the file as it stands (a value written again as it
    // is) takes no lock: the lock file is written and synced to disk at every taking, and the
    // program writes many values again at each start and each company opening.
    template <class F>
    bool modifica(F cambia) {
        // cambia may run twice, first on the current reading and then under the lock, so it must
        // look everything up again and have no effect outside the store. It returns false to
        // refuse, and sets salvare when it has changed something. A refusal in the first run is
        // not final: it is decided again on the fresh reading.
        carica();
        if (!illeggibile) {
            bool salvare = false;
            if (cambia(salvare) && !salvare) return true;
        }
        const QString cartella = QFileInfo(file).absolutePath();
        if (!QDir(cartella).exists()) {
            QDir().mkpath(cartella);
            QFile::setPermissions(cartella,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
        QLockFile blocco(file + QStringLiteral(".lock"));
        // Times are in milliseconds: the wait for another holder lasts up to 5 seconds, and a lock
        // older than 10 counts as abandoned. The lock is released when blocco goes out of scope,
        // after the save.
        blocco.setStaleLockTime(10000);
        if (!blocco.tryLock(5000)) {
            errore = QStringLiteral("Il file delle impostazioni \"%1\" è bloccato da un altro programma")
                         .arg(file);
            return false;
        }
        // The first run may have changed sezioni while the file and its fingerprint stayed the
        // same. Without this line carica() would keep those trial changes, and cambia would find
        // nothing left to do and skip the save.
        caricato = false;
        carica();
        if (illeggibile) {
            // Writing now would replace every value the file holds with this one change.
            errore = QStringLiteral(
                         "Il file delle impostazioni \"%1\" non può essere letto: nessuna modifica salvata")
                         .arg(file);
            return false;
        }
        // Taken after the reload and before the change, to put the sections back if the save
        // fails. A cambia that returns false gets no such undoing, so it must refuse before it
        // touches anything.
        const QList<Sezione> prima = sezioni;
        bool salvare = false;
        if (!cambia(salvare)) return false;
        if (salvare && !salva()) {
            sezioni = prima;
            reindicizza();
            return false;
        }
        return true;
    }

    // Null when the key has no section of its own, even if it lies above one that has; esiste()
    // covers that case. The pointer holds only until sezioni changes.
    const Sezione* sezione(const QString& percorso) const {
        const auto it = indice.constFind(piega(percorso));
        return it == indice.constEnd() ? nullptr : &sezioni[it.value()];
    }

    // True when the key has a section or lies above one.
    bool esiste(const QString& percorso) const {
        if (percorso == kRadice || sezione(percorso)) return true;
        // The closing backslash limits the match to whole names: a section under Software makes
        // Software exist, but not Soft.
        const QString prefisso = piega(percorso) + u'\\';
        for (auto it = indice.constBegin(); it != indice.constEnd(); ++it)
            if (it.key().startsWith(prefisso)) return true;
        return false;
    }

    // The path must already be canonical, since it is stored and written as given. The reference
    // is good only until the next section is added.
    Sezione& crea(const QString& percorso) {
        const auto it = indice.constFind(piega(percorso));
        if (it != indice.constEnd()) return sezioni[it.value()];
        sezioni.append({percorso, {}});
        indice.insert(piega(percorso), int(sezioni.size()) - 1);
        return sezioni.last();
    }

    // Returns the canonical path, or an empty one with errore set. EsisteChiave(), SottoChiavi()
    // and NomiValori() call normalizza() directly instead, so a bad key there leaves the last
    // error alone.
    QString chiaveValida(const QString& chiave) const {
        bool altra = false;
        const QString p = normalizza(chiave, &altra);
        if (p.isEmpty())
            errore = altra ? QStringLiteral("La chiave \"%1\" non è disponibile").arg(chiave)
                           : QStringLiteral("Il percorso di chiave \"%1\" non è valido").arg(chiave);
        return p;
    }
};

Registro::Registro(const QString& file) : s_(std::make_unique<Stato>()) {
    s_->file = file.isEmpty() ? PercorsoPredefinito() : file;
}

Registro::~Registro() = default;

QString Registro::PercorsoPredefinito() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored like an empty one; otherwise the file would depend on
    // the current directory.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/Veltrano/registry.conf");
}

bool Registro::Leggibile(QString* errore) const {
    auto no = [&](const QString& perche) {
        if (errore) *errore = perche;
        return false;
    };
    const QByteArray nome = QFile::encodeName(s_->file);
    struct stat st {};
    // A file not there yet counts as readable: the store is then simply empty, and the first
    // change creates it.
    if (::stat(nome.constData(), &st) != 0) return errno == ENOENT;
    if (S_ISDIR(st.st_mode))
        return no(
            QStringLiteral("Al posto del file delle impostazioni \"%1\" c'è una cartella.").arg(s_->file));
    QFile f(s_->file);
    if (!S_ISREG(st.st_mode) || !f.open(QIODevice::ReadOnly))
        return no(QStringLiteral("Il file delle impostazioni \"%1\" non può essere letto: %2.")
                      .arg(s_->file, f.errorString()));
    return true;
}

// Names all four roots, though the store accepts only the current user's; the others are refused
// later as not available. An unknown number gives an empty path, which is refused as not valid.
QString Registro::PercorsoChiave(quint32 radice, const QString& sottochiave) {
    QString nome;
    switch (radice) {
        case HKEY_CLASSES_ROOT:
            nome = QStringLiteral("HKEY_CLASSES_ROOT");
            break;
        case HKEY_CURRENT_USER:
            nome = QStringLiteral("HKEY_CURRENT_USER");
            break;
        case HKEY_LOCAL_MACHINE:
            nome = QStringLiteral("HKEY_LOCAL_MACHINE");
            break;
        case HKEY_USERS:
            nome = QStringLiteral("HKEY_USERS");
            break;
        default:
            return {};
    }
    return sottochiave.isEmpty() ? nome : nome + u'\\' + sottochiave;
}

QString Registro::File() const {
    return s_->file;
}

// The text of the last failure. Success does not clear it, so it has meaning only right after a
// call that returned false.
QString Registro::UltimoErrore() const {
    std::lock_guard l(s_->mutex);
    return s_->errore;
}

// A null valore only asks whether the value exists. An empty nome asks for the default value of
// the key.
bool Registro::LeggiValore(const QString& chiave, const QString& nome, ValoreRegistro* valore) const {
    std::lock_guard l(s_->mutex);
    const QString p = s_->chiaveValida(chiave);
    if (p.isEmpty()) return false;
    s_->carica();
    const Sezione* s = s_->sezione(p);
    const int i = s ? s->trova(nome) : -1;
    if (i < 0) {
        s_->errore = QStringLiteral("Il valore \"%1\" della chiave \"%2\" non esiste").arg(nome, chiave);
        return false;
    }
    if (valore) *valore = s->valori[i].dato;
    return true;
}

bool Registro::ScriviValore(const QString& chiave, const QString& nome, const ValoreRegistro& valore) {
    std::lock_guard l(s_->mutex);
    const QString p = s_->chiaveValida(chiave);
    if (p.isEmpty()) return false;
    return s_->modifica([&](bool& salvare) {
        Sezione& s = s_->crea(p);
        const int i = s.trova(nome);
        if (i >= 0) {
            // Returning without salvare lets modifica() finish without lock or write. A section
            // just made by crea() holds no values, so this point is never reached with a new
            // section left unsaved.
            if (s.valori[i].dato == valore) return true;
            s.valori[i].dato = valore;
        } else {
            s.valori.append({nome, valore});
        }
        salvare = true;
        return true;
    });
}

bool Registro::EliminaValore(const QString& chiave, const QString& nome) {
    std::lock_guard l(s_->mutex);
    const QString p = s_->chiaveValida(chiave);
    if (p.isEmpty()) return false;
    return s_->modifica([&](bool& salvare) {
        const auto it = s_->indice.constFind(piega(p));
        const int i = it == s_->indice.constEnd() ? -1 : s_->sezioni[it.value()].trova(nome);
        if (i < 0) {
            s_->errore = QStringLiteral("Il valore \"%1\" della chiave \"%2\" non esiste").arg(nome, chiave);
            return false;
        }
        // The section stays even when this was its last value, so the key still exists afterwards.
        s_->sezioni[it.value()].valori.removeAt(i);
        salvare = true;
        return true;
    });
}

bool Registro::EsisteChiave(const QString& chiave) const {
    std::lock_guard l(s_->mutex);
    const QString p = normalizza(chiave);
    if (p.isEmpty()) return false;
    s_->carica();
    return s_->esiste(p);
}

bool Registro::CreaChiave(const QString& chiave) {
    std::lock_guard l(s_->mutex);
    const QString p = s_->chiaveValida(chiave);
    if (p.isEmpty()) return false;
    return s_->modifica([&](bool& salvare) {
        // Asks for a section and not for esiste(): a key that exists only because another lies
        // below it gets its own here, and will then outlive that one.
        if (s_->sezione(p) || p == kRadice) return true;
        s_->crea(p);
        salvare = true;
        return true;
    });
}

bool Registro::EliminaChiave(const QString& chiave, bool conSottochiavi) {
    std::lock_guard l(s_->mutex);
    const QString p = s_->chiaveValida(chiave);
    if (p.isEmpty()) return false;
    if (p == kRadice) {
        s_->errore = QStringLiteral("La chiave radice non può essere eliminata");
        return false;
    }
    return s_->modifica([&](bool& salvare) {
        if (!s_->esiste(p)) {
            s_->errore = QStringLiteral("La chiave \"%1\" non esiste").arg(chiave);
            return false;
        }
        const QString piegato = piega(p);
        const QString prefisso = piegato + u'\\';
        bool haSotto = false;
        // Subkeys at any depth count, not only the direct ones. The refusal comes before any
        // change, as modifica() needs.
        for (const Sezione& s : s_->sezioni)
            if (piega(s.percorso).startsWith(prefisso)) haSotto = true;
        if (haSotto && !conSottochiavi) {
            s_->errore = QStringLiteral("La chiave \"%1\" ha delle sottochiavi").arg(chiave);
            return false;
        }
        // The key above stays, as it would in the registry.
        const QString sopra = p.left(p.lastIndexOf(u'\\'));
        QList<Sezione> restano;
        for (const Sezione& s : s_->sezioni) {
            const QString k = piega(s.percorso);
            if (k != piegato && !k.startsWith(prefisso)) restano.append(s);
        }
        s_->sezioni = restano;
        s_->reindicizza();
        // If A\B was the only section under A, deleting it would make A disappear too, so A gets
        // an empty section of its own. The root needs none because esiste() always accepts it.
        if (sopra != kRadice && !s_->esiste(sopra)) s_->crea(sopra);
        salvare = true;
        return true;
    });
}

QStringList Registro::SottoChiavi(const QString& chiave) const {
    std::lock_guard l(s_->mutex);
    const QString p = normalizza(chiave);
    if (p.isEmpty()) return {};
    s_->carica();
    const QString prefisso = piega(p) + u'\\';
    // The position of the child's name in a full path. HKEY_CURRENT_USER\Software has one
    // backslash, so this is 2, and part 2 of HKEY_CURRENT_USER\Software\X\Y, counted from 0, is X.
    const int profondita = int(p.count(u'\\')) + 1;
    QStringList nomi;
    QHash<QString, bool> visti;
    for (const Sezione& s : s_->sezioni) {
        if (!piega(s.percorso).startsWith(prefisso)) continue;
        const QString nome = s.percorso.section(u'\\', profondita, profondita);
        // Several sections may lie below one child, as X\Y and X\Z do; the child is listed once,
        // spelled as in the first section found.
        if (visti.contains(piega(nome))) continue;
        visti.insert(piega(nome), true);
        nomi << nome;
    }
    std::sort(nomi.begin(), nomi.end(),
              [](const QString& a, const QString& b) { return piega(a) < piega(b); });
    return nomi;
}

// Names come in the order of the section, with an empty string for the default value. The list is
// empty for a key without values, a key without a section and a path not valid alike.
QStringList Registro::NomiValori(const QString& chiave) const {
    std::lock_guard l(s_->mutex);
    const QString p = normalizza(chiave);
    if (p.isEmpty()) return {};
    s_->carica();
    QStringList nomi;
    if (const Sezione* s = s_->sezione(p))
        for (const Valore& v : s->valori) nomi << v.nome;
    return nomi;
}

}  // namespace os
