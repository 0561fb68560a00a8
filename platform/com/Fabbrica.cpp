#include "platform/com/Fabbrica.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QStringList>

namespace com {

namespace {

// Which library offers each class.
struct Voce {
    const char* classId;
    const char* libreria;
};

const Voce kClassi[] = {
    // QDClass: the extended class library.
    {"{8BD63118-BED9-4C9D-B2D1-6E4993C97746}", "QDClass"},  // QDControls
    {"{487A69C8-712F-4B8A-858B-693F496D8CC6}", "QDClass"},  // QDCodiceFiscale
    {"{B9AAF5DF-82CA-44E7-ADDB-269E6BC68422}", "QDClass"},  // QDTooltip
    {"{21A4DB13-7C0B-4FF9-9B1A-22F0FDF552B1}", "QDClass"},  // cZip
    {"{4E6B1669-2B09-4B0E-801D-1B41E0665BA3}", "QDClass"},  // cUnzip
    {"{B34D289C-93BC-4C93-8A80-1DAF74825D7C}", "QDClass"},  // cInifile
    {"{D5EB80D4-1858-4EF0-81C3-AA9DE5BB43B7}", "QDClass"},  // cRegistry
    {"{E1F30363-C863-4100-8248-FE626304DC44}", "QDClass"},  // HTMLHelp
    {"{0167A33D-2D8E-43C7-A35C-0E4F74036293}", "QDClass"},  // ClassePercorso
    {"{FDB60BF0-767D-4787-8449-9F68DDB3A9E7}", "QDClass"},  // cMRUFileList
    // QDPrn3: the print engine. Its print job has no class identifier of its own in the
    // program's records, so it is created by its programmatic name.
    {"QDPRN3.QDPRINTERENGINE", "QDPrn3"},
    // QDUpdate2: the updater.
    {"{8D3AA21A-FBF7-4A54-8D3D-B9D4FC054FED}", "QDUpdate2"},  // cQDUpdate
};

QMutex gMutex;
QStringList gCartelle;                           // added folders, searched first
QHash<QString, CorvaneCreaOggettoFn> gCaricate;  // library name -> its creation function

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
        if (id == QLatin1String(v.classId)) return QString::fromLatin1(v.libreria);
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
    auto* lib = new QLibrary(percorso);  // never unloaded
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
        return nullptr;
    }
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
            QMutexLocker l(&gMutex);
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
    QMutexLocker l(&gMutex);
    const QString c = QDir::cleanPath(cartella);
    if (!gCartelle.contains(c)) gCartelle << c;
}

}  // namespace com
