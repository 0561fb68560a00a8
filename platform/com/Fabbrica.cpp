#include "platform/com/Fabbrica.h"

#include "platform/com/IdClassi.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QStringList>
#include <mutex>

namespace com {

namespace {

// Which library offers each class.
struct Voce {
    const char* classId;
    const char* libreria;
};

const Voce kClassi[] = {
    {IdClassi::kQDControls, "QDClass"},      {IdClassi::kQDCodiceFiscale, "QDClass"},
    {IdClassi::kQDTooltip, "QDClass"},       {IdClassi::kcZip, "QDClass"},
    {IdClassi::kcUnzip, "QDClass"},          {IdClassi::kcInifile, "QDClass"},
    {IdClassi::kcRegistry, "QDClass"},       {IdClassi::kHTMLHelp, "QDClass"},
    {IdClassi::kClassePercorso, "QDClass"},  {IdClassi::kcMRUFileList, "QDClass"},
    {IdClassi::kSfogliaCartelle, "QDClass"}, {IdClassi::kQDPrinterEngine, "QDPrn3"},
    {IdClassi::kcQDUpdate, "QDUpdate2"},
};

std::mutex gMutex;
QStringList gCartelle;                           // added folders, searched first
QHash<QString, CorvaneCreaOggettoFn> gCaricate;  // library name -> its creation function

// The loaded libraries, kept for the life of the process: their list is never destroyed, so
// that they are still held when the process ends.
QList<QLibrary*>& Librerie() {
    static auto* librerie = new QList<QLibrary*>;
    return *librerie;
}

// "{8bd63118-...}", "8BD63118-..." and " {8BD63118-...} " all become "{8BD63118-...}";
// a programmatic name ("QDPrn3.QDPrinterEngine") is only upper-cased.
QString Normalizza(const QString& classId) {
    QString id = classId.trimmed().toUpper();
    if (id.contains(u'.')) return id;
    if (!id.startsWith(u'{')) id.prepend(u'{');
    if (!id.endsWith(u'}')) id.append(u'}');
    return id;
}

QString LibreriaDi(const QString& id) {
    for (const Voce& v : kClassi)
        if (id.compare(QLatin1String(v.classId), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(v.libreria);
    return {};
}

QStringList CartelleDiRicerca() {
    QStringList cartelle = gCartelle;
    if (QCoreApplication::instance())
        cartelle << QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib"));
    return cartelle;
}

// The creation function of the library, loading it on first use. The first folder that holds
// the library file is the one used; libraries stay loaded for the life of the process,
// since the objects they made point into them.
CorvaneCreaOggettoFn Carica(const QString& libreria, QString* errore) {
    if (auto it = gCaricate.constFind(libreria); it != gCaricate.constEnd()) return it.value();
    const QString file = QStringLiteral("lib%1.so").arg(libreria);
    QString percorso;
    for (const QString& cartella : CartelleDiRicerca()) {
        const QString candidato = QDir(cartella).filePath(file);
        if (QFileInfo(candidato).isFile()) {
            percorso = candidato;
            break;
        }
    }
    if (percorso.isEmpty()) {
        *errore = QStringLiteral("La libreria \"%1\" non è stata trovata").arg(file);
        return nullptr;
    }
    auto* lib = new QLibrary(percorso);  // never unloaded, nor deleted
    if (!lib->load()) {
        *errore =
            QStringLiteral("Impossibile caricare la libreria \"%1\": %2").arg(percorso, lib->errorString());
        delete lib;
        return nullptr;
    }
    auto crea = reinterpret_cast<CorvaneCreaOggettoFn>(lib->resolve(CORVANE_CREA_OGGETTO_SIMBOLO));
    if (!crea) {
        *errore = QStringLiteral("La libreria \"%1\" non offre la funzione di creazione degli oggetti")
                      .arg(percorso);
        delete lib;  // the library stays loaded: only unload() would take it out
        return nullptr;
    }
    Librerie() << lib;
    gCaricate.insert(libreria, crea);
    return crea;
}

}  // namespace

std::unique_ptr<Oggetto> Fabbrica::CreaOggetto(const QString& classId, QString* errore) {
    QString messaggio;
    std::unique_ptr<Oggetto> oggetto;
    const QString id = Normalizza(classId);
    const QString libreria = LibreriaDi(id);
    if (libreria.isEmpty()) {
        messaggio = QStringLiteral("La classe %1 non è registrata").arg(classId.trimmed());
    } else {
        CorvaneCreaOggettoFn crea = nullptr;
        {
            std::lock_guard l(gMutex);
            crea = Carica(libreria, &messaggio);
        }
        if (crea) {
            try {
                oggetto.reset(crea(id.toUtf8().constData()));
            } catch (...) {
                oggetto.reset();
            }
            if (!oggetto)
                messaggio = QStringLiteral("La libreria \"lib%1.so\" non crea la classe %2")
                                .arg(libreria, classId.trimmed());
        }
    }
    if (errore) *errore = oggetto ? QString() : messaggio;
    return oggetto;
}

void Fabbrica::AggiungiCartellaLibrerie(const QString& cartella) {
    std::lock_guard l(gMutex);
    const QString c = QDir::cleanPath(cartella);
    if (!gCartelle.contains(c)) gCartelle << c;
}

}  // namespace com
