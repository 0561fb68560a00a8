/*
 * Gives the program its way into the updater: properties, three commands and the creation of the
 * object. The properties read and write the process's one Stato, so two objects see each other's
 * values, while the error belongs to the object. Each command goes through esegui, which clears
 * the old error and turns an exception into a new one. The commands read the settings where they
 * need them, show the windows, and reach the online search through CercaAggiornamenti.
 */
#include "updater/cQDUpdate.h"

#include "platform/os/Cartelle.h"
#include "platform/os/File.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/IgnoraErrori.h"
#include "updater/StatoAggiornamento.h"
#include "updater/frmAggiornamento.h"
#include "updater/frmAvvisaRicerca.h"
#include "updater/frmRicercaAggiornamenti.h"

#include <QApplication>
#include <QUrl>
#include <exception>

using aggiornamento::StatoLibreria;

namespace {

const QString kOrigine = QStringLiteral("QDUpdate2.cQDUpdate");

// Null when no window of the program is active; the dialogs then open without a parent.
QWidget* proprietario() {
    return QApplication::activeWindow();
}

// A path that the updater joins names to ends with "/".
QString cartella(const QString& v) {
    QString c = os::NormalizzaPercorso(v);
    // An empty path stays empty: adding the slash would turn "not set" into the root folder.
    if (!c.isEmpty() && !c.endsWith(u'/')) c += u'/';
    return c;
}

}  // namespace

bool cQDUpdate::versioneBeta() const {
    return StatoLibreria().VersioneBeta;
}
void cQDUpdate::setVersioneBeta(bool v) {
    StatoLibreria().VersioneBeta = v;
}
QString cQDUpdate::versioneProgramma() const {
    return StatoLibreria().VersioneProgramma;
}
void cQDUpdate::setVersioneProgramma(const QString& v) {
    StatoLibreria().VersioneProgramma = v;
}
QString cQDUpdate::nomeAggiornamento() const {
    return StatoLibreria().NomeAggiornamento;
}
void cQDUpdate::setNomeAggiornamento(const QString& v) {
    StatoLibreria().NomeAggiornamento = v;
}
QString cQDUpdate::nomeProgramma() const {
    return StatoLibreria().NomeProgramma;
}
void cQDUpdate::setNomeProgramma(const QString& v) {
    StatoLibreria().NomeProgramma = v;
}
QString cQDUpdate::pathUpdate() const {
    return StatoLibreria().PathUpdate;
}
void cQDUpdate::setPathUpdate(const QString& v) {
    StatoLibreria().PathUpdate = cartella(v);
}
QString cQDUpdate::pathArchivi() const {
    return StatoLibreria().PathArchivi;
}
void cQDUpdate::setPathArchivi(const QString& v) {
    StatoLibreria().PathArchivi = cartella(v);
}

QString cQDUpdate::IndirizzoScaricamento() {
    const os::Registro registro;
    os::ValoreRegistro valore;
    QString base = QStringLiteral("https://www.veltrano.it/public/");
    // The registry value replaces the default only when it is a plain string and not blank; a
    // missing value or another type leaves the default in place.
    if (registro.LeggiValore(os::Registro::PercorsoChiave(os::HKEY_CURRENT_USER, os::ChiaveProgramma()),
                             QStringLiteral("IndirizzoAggiornamenti"), &valore) &&
        valore.tipo == os::REG_SZ && !valore.testo.trimmed().isEmpty())
        base = valore.testo.trimmed();
    if (!base.endsWith(u'/')) base += u'/';
    return base + StatoLibreria().NomeAggiornamento + QStringLiteral("Update.exe");
}

bool cQDUpdate::esegui(bool (cQDUpdate::*membro)()) {
    // Clearing first ties NumeroErrore to the latest command, so a success after a failure does
    // not show the old number.
    ClearError();
    bool risultato = false;
    // Nothing raised inside the library reaches the program: it becomes the object's error.
    try {
        risultato = (this->*membro)();
    } catch (const std::exception& e) {
        impostaErrore(51, QString::fromLocal8Bit(e.what()), kOrigine);
        risultato = false;
    }
    return risultato;
}

bool cQDUpdate::Configura() {
    return esegui(&cQDUpdate::configura);
}
bool cQDUpdate::Aggiorna() {
    return esegui(&cQDUpdate::aggiorna);
}
bool cQDUpdate::AutoUpdate() {
    return esegui(&cQDUpdate::autoUpdate);
}

bool cQDUpdate::autoUpdate() {
    aggiornamento::Stato& s = StatoLibreria();
    s.lRicercaInterattiva = true;
    // The settings must be loaded before RicercaDovuta: a fresh Stato holds frequency 0, which
    // would mean never.
    aggiornamento::LeggiConfigurazione();
    if (s.VersioneBeta) s.NomeAggiornamento += QStringLiteral("Beta");
    long errore = 0;
    const bool dovuta = aggiornamento::RicercaDovuta(s, QDateTime::currentDateTime(), &errore);
    if (errore) {
        impostaErrore(errore, QStringLiteral("Chiamata di routine o argomento non validi"), kOrigine);
        return false;
    }
    // No window opens unless a search is due; true lets the notice come first, since the user did
    // not ask for this search.
    return dovuta && CercaAggiornamenti(true);
}

bool cQDUpdate::configura() {
    aggiornamento::StatoLibreria().lRicercaInterattiva = true;
    aggiornamento::LeggiConfigurazione();
    bool internet = false;
    bool file = false;
    bool scarica = false;
    {
        // The results are copied out before the block ends, because the window is destroyed there,
        // ahead of any search window.
        frmAggiornamento finestra(proprietario());
        finestra.exec();
        internet = finestra.AggiornaInternet;
        file = finestra.AggiornaFile;
        scarica = finestra.ScaricaFile();
    }
    // Tested before the internet flag, which is also set when Aggiorna is pressed with the box
    // ticked; the manual download thus takes the place of the search.
    if (scarica) {
        // Only an https address is opened.
        const QUrl indirizzo(IndirizzoScaricamento());
        if (indirizzo.scheme() == QLatin1String("https")) os::ApriIndirizzo(indirizzo.toString());
        return file;
    }
    // The user has just asked for the search, so the notice is skipped even when RichiediConferma
    // is set.
    if (internet) return CercaAggiornamenti(false);
    return file;
}

bool cQDUpdate::aggiorna() {
    StatoLibreria().lRicercaInterattiva = false;
    return CercaAggiornamenti(false);
}

bool cQDUpdate::CercaAggiornamenti(bool lAvviso) {
    if (lAvviso && StatoLibreria().RichiediConferma) {
        bool adesso = false;
        {
            frmAvvisaRicerca avviso(proprietario());
            avviso.exec();
            adesso = avviso.AggiornaAdesso;
            avviso.Scarica();
        }
        // Putting the search off is not a failure: the answer is false and no error is set.
        if (!adesso) return false;
    }
    frmRicercaAggiornamenti ricerca(proprietario());
    ricerca.exec();
    // The error is copied to this object while the search window still exists, since the window
    // goes when the function returns.
    if (ricerca.Errore) impostaErrore(ricerca.Errore.Number, ricerca.Errore.Description, kOrigine);
    return ricerca.EseguiAggiornamento;
}

// The library's one creation entry, looked up by the class factory.
extern "C" __attribute__((visibility("default"))) com::Oggetto* CorvaneCreaOggetto(const char* classId) {
    // Stays null when the identifier does not match or the constructor throws. The match ignores
    // case and surrounding blanks. Nothing here keeps the new object, so it passes to the caller.
    com::Oggetto* oggetto = nullptr;
    vb::IgnoraErrori("no error crosses the library's boundary: the factory is answered with none", [&] {
        if (QString::fromUtf8(classId).trimmed().compare(QLatin1String(cQDUpdate::kClassId),
                                                         Qt::CaseInsensitive) == 0)
            oggetto = new cQDUpdate();
    });
    return oggetto;
}
