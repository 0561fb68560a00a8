/*
 * Gives typed access to a settings store, one value at a time, and builds per-user file
 * associations on top of that. The target is held in fields: callers set the root, section, value
 * name and, for writing, the value type, and then call an operation. Each operation clears the
 * last error, and a path that comes out empty is handled as a key that cannot be reached. The
 * association methods write through the same fields by way of scriviClasse and setValue, so their
 * contents change and must be set again before the object is used for another key.
 */
#include "classlib/cRegistry.h"

#include "classlib/Classi.h"
#include "platform/os/PermessiDati.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

CORVANE_REGISTRA_CLASSE(classlib::cRegistry)

namespace classlib {

namespace {

const QString kOrigine = QStringLiteral("QDClass.cRegistry");
// The run time's text for an error raised without a description of its own.
const QString kSenzaDescrizione = QStringLiteral("Errore definito dall'applicazione o dall'oggetto");
// Per-user class registrations, the counterpart of HKEY_CLASSES_ROOT.
const QString kClassi = QStringLiteral("Software\\Classes\\");

// Replaces each %NAME% with the environment variable of that name and leaves an unset one as
// written, percent signs included. With HOME set to /home/u and NOPE unset, "%HOME%/x %NOPE%"
// becomes "/home/u/x %NOPE%". da marks the end of the last match, so the text between matches is
// copied unchanged.
QString espandi(const QString& testo) {
    static const QRegularExpression re(QStringLiteral("%([^%]+)%"));
    QString r;
    qsizetype da = 0;
    auto it = re.globalMatch(testo);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r += testo.mid(da, m.capturedStart() - da);
        const QString nome = m.captured(1);
        r += qEnvironmentVariableIsSet(nome.toLocal8Bit().constData())
                 ? qEnvironmentVariable(nome.toLocal8Bit().constData())
                 : m.captured(0);
        da = m.capturedEnd();
    }
    return r + testo.mid(da);
}

QString virgolette(const QString& percorso) {
    QString p = percorso.trimmed();
    if (!p.startsWith(u'"')) p.prepend(u'"');
    // The size test is for an empty path: after the prepend it is a single quote, which would
    // otherwise pass as its own closing quote. The result is then a pair of quotes.
    if (p.size() < 2 || !p.endsWith(u'"')) p.append(u'"');
    return p;
}

QString senzaAcceleratore(const QString& t) {
    QString r = t;
    // A doubled ampersand is a literal one in a menu text, so it is parked as \x01 while the
    // accelerator marks are removed: "&Save && Close" becomes "Save & Close".
    r.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    r.remove(u'&');
    r.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    return r.trimmed();
}

QString xml(const QString& t) {
    return t.toHtmlEscaped();
}

// One line of a desktop entry: no line breaks.
QString riga(const QString& t) {
    QString r = t;
    r.replace(u'\n', u' ').replace(u'\r', u' ');
    return r;
}

bool scriviFile(const QString& percorso, const QByteArray& dati) {
    // The data folders may not exist yet for this user, so they are made before the write.
    // ScriviFileDati answers 0 on success.
    QDir().mkpath(QFileInfo(percorso).path());
    return os::ScriviFileDati(percorso, dati) == 0;
}

}  // namespace

// The special members are defined here and not in the header because destroying the unique_ptr
// needs the complete os::Registro, which the header only declares.
cRegistry::cRegistry() = default;
cRegistry::~cRegistry() = default;
cRegistry::cRegistry(cRegistry&&) noexcept = default;
cRegistry& cRegistry::operator=(cRegistry&&) noexcept = default;

os::Registro& cRegistry::store() {
    // The store is created on first use, so an object that is only configured never makes one, and
    // an object that was moved from gets a new one if it is used again.
    if (!store_) store_ = std::make_unique<os::Registro>();
    return *store_;
}

QString cRegistry::chiave() const {
    return os::Registro::PercorsoChiave(classKey_, sectionKey_);
}

QString cRegistry::radice() const {
    // Messages show the root as a signed 32-bit number, so HKEY_CURRENT_USER (0x80000001) appears
    // as -2147483647.
    return QString::number(qint32(classKey_));
}

void cRegistry::errore(long numero, const QString& descrizione) {
    impostaErrore(numero, descrizione, kOrigine);
}

bool cRegistry::KeyExists() {
    ClearError();
    const QString k = chiave();
    return !k.isEmpty() && store().EsisteChiave(k);
}

bool cRegistry::CreateKey() {
    ClearError();
    const QString k = chiave();
    if (k.isEmpty() || !store().CreaChiave(k)) {
        errore(kErrore, QStringLiteral("Failed to create registry Key: '") + sectionKey_);
        return false;
    }
    return true;
}

bool cRegistry::DeleteKey() {
    ClearError();
    const QString k = chiave();
    if (k.isEmpty() || !store().EliminaChiave(k)) {
        errore(kErrore,
               QStringLiteral("Failed to delete registry Key: '%1',Section: '%2").arg(radice(), sectionKey_));
        return false;
    }
    return true;
}

bool cRegistry::DeleteValue() {
    ClearError();
    const QString k = chiave();
    // The key is tested separately so that a missing key and a missing value get different
    // messages; both carry number 26001.
    if (k.isEmpty() || !store().EsisteChiave(k)) {
        errore(kErrore, QStringLiteral("Failed to open key '%1',Section: '%2' for delete access")
                            .arg(radice(), sectionKey_));
        return false;
    }
    if (!store().EliminaValore(k, valueKey_)) {
        errore(kErrore, QStringLiteral("Failed to delete registry Key: '%1',Section: '%2',Key: '%3")
                            .arg(radice(), sectionKey_, valueKey_));
        return false;
    }
    return true;
}

vb::Variante cRegistry::Value() {
    ClearError();
    const QString k = chiave();
    os::ValoreRegistro v;
    // A value that cannot be read is not an error: LastError stays clear and valueType_ keeps what
    // it held. A caller that must tell a missing value from a stored one needs a Default that
    // cannot occur in the store.
    if (k.isEmpty() || !store().LeggiValore(k, valueKey_, &v)) return default_;
    valueType_ = v.tipo;
    switch (v.tipo) {
        case os::REG_SZ:
            return v.testo;
        case os::REG_EXPAND_SZ:
            return espandi(v.testo);
        case os::REG_MULTI_SZ: {
            QString t;
            for (const QString& s : v.testi) t += s + QChar(0);
            return t;
        }
        case os::REG_DWORD:
            // The 32 bits are read as signed, so a stored 0xFFFFFFFF comes back as -1. setValue
            // accepts either form of such a number.
            return int(qint32(v.numero));
        case os::REG_DWORD_BIG_ENDIAN: {
            // The four bytes are joined most significant first, so 00 00 01 02 gives 258. Any
            // other length cannot be such a number and is returned as bytes. Reading through uchar
            // keeps a byte above 0x7F from being sign-extended into the others.
            if (v.dati.size() != 4) return v.dati;
            const auto* b = reinterpret_cast<const uchar*>(v.dati.constData());
            return int(
                qint32(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3])));
        }
        default:
            return v.dati;
    }
}

void cRegistry::setValue(const vb::Variante& v) {
    ClearError();
    const QString testoErrore =
        QStringLiteral("Failed to set registry value Key: '%1',Section: '%2',Key: '%3' to value: '%4'")
            .arg(radice(), sectionKey_, valueKey_, v.testo());
    const QString k = chiave();
    // The key is created before the value is looked at, so a value that is refused or skipped
    // below can still leave a new, empty key behind.
    if (k.isEmpty() || !store().CreaChiave(k)) {
        errore(kErrore, testoErrore);
        return;
    }
    os::ValoreRegistro da;
    switch (valueType_) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            // An Empty variant ends the write quietly and the stored value stays, while Null is
            // reported as an error.
            if (v.IsEmpty()) return;
            if (v.IsNull()) {
                errore(kErroreScrittura, testoErrore);
                return;
            }
            const QString t = v.testo();
            if (t.isEmpty()) return;  // the stored value keeps what it held
            da = valueType_ == REG_EXPAND_SZ ? os::ValoreRegistro::StringaEspandibile(t)
                                             : os::ValoreRegistro::Stringa(t);
            break;
        }
        case REG_BINARY:
            if (v.tipo() != vb::TipoVariante::Binario) {
                errore(kErrore, kSenzaDescrizione);
                return;
            }
            da = os::ValoreRegistro::Binario(v.bytes());
            break;
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN:
            // The range takes in both the signed and the unsigned reading of 32 bits, -2147483648
            // to 4294967295, and the cast wraps negatives, so -1 is stored as 4294967295. The
            // variant's type is what counts: a text made of digits is refused.
            if (v.tipo() == vb::TipoVariante::Booleano) {
                da = os::ValoreRegistro::Numero(v.CBool() ? 1 : 0);
            } else if (v.tipo() == vb::TipoVariante::Intero && v.CLng() >= INT32_MIN &&
                       v.CLng() <= UINT32_MAX) {
                da = os::ValoreRegistro::Numero(quint32(v.CLng()));
            } else {
                errore(kErroreScrittura, testoErrore);
                return;
            }
            break;
        default:
            // Types that Value can read but this method does not write, such as REG_MULTI_SZ, end
            // here. So does REG_NONE, the initial type, which is why ValueType must be set before
            // the first write.
            errore(kErroreScrittura, testoErrore);
            return;
    }
    if (!store().ScriviValore(k, valueKey_, da)) errore(kErroreScrittura, testoErrore);
}

bool cRegistry::EnumerateValues(QStringList& sKeyNames, long& iKeyCount) {
    ClearError();
    sKeyNames.clear();
    iKeyCount = 0;
    const QString k = chiave();
    // A key that cannot be reached gives an empty list and a count of 0, and the answer is still
    // true, so callers have to look at the count.
    if (!k.isEmpty()) sKeyNames = store().NomiValori(k);
    iKeyCount = long(sKeyNames.size());
    return true;
}

bool cRegistry::EnumerateSections(QStringList& sSect, long& iSectCount) {
    ClearError();
    sSect.clear();
    iSectCount = 0;
    const QString k = chiave();
    if (!k.isEmpty()) sSect = store().SottoChiavi(k);
    iSectCount = long(sSect.size());
    return true;
}

// The class-value step: the text under the per-user classes, SectionKey kept; the root is
// left at HKEY_CURRENT_USER, where the value went.
bool cRegistry::scriviClasse(const vb::Variante& valore) {
    const QString sezione = sectionKey_;
    classKey_ = HKEY_CURRENT_USER;
    // setValue takes its target from the fields, so the section is swapped for the length of the
    // call: ".doc" is written at "Software\Classes\.doc". Without the restore afterwards, a second
    // call would add the prefix twice.
    sectionKey_ = kClassi + sezione;
    setValue(valore);
    sectionKey_ = sezione;
    return !LastError();
}

void cRegistry::CreateEXEAssociation(const QString& sExePath, const QString& sClassName,
                                     const QString& sClassDescription, const QString& sAssociation,
                                     const QString& sOpenMenuText, bool bSupportPrint,
                                     const QString& sPrintMenuText, bool bSupportNew,
                                     const QString& sNewMenuText, bool bSupportInstall,
                                     const QString& sInstallMenuText, long lDefaultIconIndex) {
    ClearError();
    const QString programma = virgolette(sExePath);
    // With the value name cleared, every write below goes to the key's unnamed default value,
    // which is where the Windows layout keeps class names, menu texts and commands.
    valueKey_.clear();
    valueType_ = REG_SZ;
    auto scrivi = [this](const QString& sezione, const QString& valore) {
        sectionKey_ = sezione;
        return scriviClasse(valore);
    };
    QList<std::pair<QString, QString>> azioni;
    const QString shell = sClassName + QStringLiteral("\\shell\\");
    // The && chain matters because setValue clears the last error when it starts: stopping at the
    // first failure keeps that error on the object. For class "Doc" and extension "doc" the steps
    // write ".doc", "Doc", "Doc\shell\open" and "Doc\shell\open\command".
    bool ok = scrivi(u'.' + sAssociation, sClassName) && scrivi(sClassName, sClassDescription) &&
              scrivi(shell + QStringLiteral("open"),
                     sOpenMenuText.isEmpty() ? QStringLiteral("&Open") : sOpenMenuText) &&
              scrivi(shell + QStringLiteral("open\\command"), programma + QStringLiteral(" \"%1\""));
    // Writes an optional verb and queues it for the desktop entry. ok is captured by reference, so
    // one failed verb makes the later ones do nothing. Menu text and option travel as one string
    // joined by \x1f, which scriviVoceDesktop splits again.
    auto verbo = [&](bool attivo, const QString& nome, const QString& testo, const QString& opzione) {
        if (!ok || !attivo) return;
        ok = scrivi(shell + nome, testo) && scrivi(shell + nome + QStringLiteral("\\command"),
                                                   programma + u' ' + opzione + QStringLiteral(" \"%1\""));
        azioni.append({nome, testo + u'\x1f' + opzione});
    };
    verbo(bSupportPrint, QStringLiteral("print"),
          sPrintMenuText.isEmpty() ? QStringLiteral("&Print") : sPrintMenuText, QStringLiteral("/p"));
    verbo(bSupportInstall, QStringLiteral("add"),
          sInstallMenuText.isEmpty() ? QStringLiteral("&Install ") + sAssociation : sInstallMenuText,
          QStringLiteral("/a"));
    verbo(bSupportNew, QStringLiteral("new"), sNewMenuText.isEmpty() ? QStringLiteral("&New") : sNewMenuText,
          QStringLiteral("/n"));
    // The default of -1 means no icon entry; 0 is a valid index and is written.
    if (ok && lDefaultIconIndex >= 0)
        ok = scrivi(sClassName + QStringLiteral("\\DefaultIcon"),
                    programma + u',' + QString::number(lDefaultIconIndex));
    // The desktop files are written only after every store entry has succeeded.
    if (ok) scriviVoceDesktop(sExePath.trimmed(), sClassName, sClassDescription, sAssociation, azioni);
}

void cRegistry::CreateAdditionalEXEAssociations(const QString& sClassName, QList<vb::Variante>& vItems) {
    ClearError();
    // The list is refused whole, before anything is written, unless it divides into triples: 6
    // items define two verbs, 7 are an error.
    if (vItems.isEmpty() || vItems.size() % 3 != 0) {
        errore(kErroreParametri,
               QStringLiteral("Invalid parameter list passed to CreateAdditionalEXEAssociations - expected "
                              "Name/Text/Command"));
        return;
    }
    sectionKey_ = sClassName;
    // Asks the store directly under HKEY_CURRENT_USER instead of calling KeyExists, because
    // classKey_ may still hold another root and sectionKey_ has the class name without its prefix.
    if (!store().EsisteChiave(os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, kClassi + sClassName))) {
        errore(kErroreClasse,
               QStringLiteral("Error - attempt to create additional associations before class defined."));
        return;
    }
    valueKey_.clear();
    for (qsizetype i = 0; i + 2 < vItems.size(); i += 3) {
        valueType_ = REG_SZ;
        const QString chiaveVerbo = sClassName + QStringLiteral("\\shell\\") + vItems[i].testo();
        sectionKey_ = chiaveVerbo;
        scriviClasse(vItems[i + 1]);
        sectionKey_ = chiaveVerbo + QStringLiteral("\\command");
        scriviClasse(vItems[i + 2]);
    }
    // Leaves the section at the class itself and not at the last verb's command key.
    sectionKey_ = sClassName;
}

// The desktop's view of the association: a MIME type for "*.<extension>" and a desktop entry
// that opens it with the program. Names that cannot be written safely write nothing.
void cRegistry::scriviVoceDesktop(const QString& programma, const QString& classe, const QString& descrizione,
                                  const QString& estensione,
                                  const QList<std::pair<QString, QString>>& azioni) {
    // Class and extension end up in file names, a MIME type and a glob, so they are held to ASCII
    // letters, digits and "_+.-". The program path goes inside double quotes on an Exec line,
    // where quotes, backticks, dollar signs and backslashes have a meaning of their own and a
    // percent sign starts a field code; a path containing one of these is turned away.
    static const QRegularExpression sicuro(QStringLiteral("^[A-Za-z0-9_+.-]+$"));
    static const QRegularExpression eseguibile(QStringLiteral("^[^\"`$\\\\%\\n\\r]+$"));
    QString p = programma;
    // Outer quotes are removed because the Exec lines add their own.
    if (p.startsWith(u'"') && p.endsWith(u'"') && p.size() >= 2) p = p.mid(1, p.size() - 2);
    if (!sicuro.match(classe).hasMatch() || !sicuro.match(estensione).hasMatch() ||
        !eseguibile.match(p).hasMatch())
        return;
    const QString dati = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dati.isEmpty()) return;
    const QString nome = QStringLiteral("corvane-") + classe.toLower();
    // Lower-casing means that class "Doc" gets the type application/x-doc, and that two classes
    // differing only in case share one type and one pair of files.
    const QString tipo = QStringLiteral("application/x-") + classe.toLower();

    const QString mime = QStringLiteral(
                             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                             "  <mime-type type=\"%1\">\n"
                             "    <comment>%2</comment>\n"
                             "    <glob pattern=\"*.%3\"/>\n"
                             "  </mime-type>\n"
                             "</mime-info>\n")
                             .arg(tipo, xml(descrizione), xml(estensione.toLower()));
    // One arg() call fills all the markers together, so a "%1" inside a description is not taken
    // for a marker. arg() leaves %f alone, and the desktop later puts the chosen file there.
    QString voce =
        QStringLiteral(
            "[Desktop Entry]\nType=Application\nName=%1\nExec=\"%2\" %f\nMimeType=%3;\nNoDisplay=true\n")
            .arg(riga(descrizione.isEmpty() ? classe : descrizione), p, tipo);
    if (!azioni.isEmpty()) {
        QStringList nomi;
        for (const auto& a : azioni) nomi << a.first;
        // Each name listed under Actions needs a [Desktop Action] group of the same name, so both
        // are built from azioni.
        voce += QStringLiteral("Actions=") + nomi.join(u';') + QStringLiteral(";\n");
        for (const auto& a : azioni) {
            const QStringList parti = a.second.split(u'\x1f');
            voce += QStringLiteral("\n[Desktop Action %1]\nName=%2\nExec=\"%3\" %4 %f\n")
                        .arg(a.first, riga(senzaAcceleratore(parti.value(0))), p, parti.value(1));
        }
    }
    const QString cartellaMime = dati + QStringLiteral("/mime");
    const QString cartellaApplicazioni = dati + QStringLiteral("/applications");
    // The desktop entry refers to the type that the MIME package defines, so the package goes
    // first and its failure stops the entry.
    if (!scriviFile(cartellaMime + QStringLiteral("/packages/") + nome + QStringLiteral(".xml"),
                    mime.toUtf8()) ||
        !scriviFile(cartellaApplicazioni + u'/' + nome + QStringLiteral(".desktop"), voce.toUtf8()))
        return;
    // The desktop's caches, refreshed by their own tools when they are installed.
    const QString aggiornaMime = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
    // The tools run detached: the method returns without waiting, and the new type may take a
    // moment to show up.
    if (!aggiornaMime.isEmpty()) QProcess::startDetached(aggiornaMime, {cartellaMime});
    const QString aggiornaDesktop = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
    if (!aggiornaDesktop.isEmpty()) QProcess::startDetached(aggiornaDesktop, {cartellaApplicazioni});
}

}  // namespace classlib
