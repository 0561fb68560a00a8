/*
 * Reads and writes single registry values, and shows one message when an old library file is found
 * on disk. Each read or write fills in the missing root and key, makes a fresh registry object,
 * tells it root, key, value name and type, and only then touches the value, since those settings
 * say which value is meant. No object or key is kept between calls, so a call cannot inherit the
 * settings of the one before.
 */
#include "archive/RegistroProgramma.h"

#include "archive/qdSistema.h"
#include "classlib/cRegistry.h"
#include "platform/com/Fabbrica.h"
#include "platform/os/Impostazioni.h"
#include "platform/os/Registro.h"
#include "platform/vb/Errore.h"
#include "platform/vb/MsgBox.h"

#include <QDate>
#include <QFileInfo>
#include <memory>

namespace RegistroProgramma {

namespace {

// Never returns null: a failed creation becomes error 429, Visual Basic's number for an object
// that cannot be created, with the factory's own text when it gave one.
std::unique_ptr<classlib::cRegistry> nuovoRegistro() {
    QString errore;
    auto r = com::Fabbrica::Crea<classlib::cRegistry>(&errore);
    if (!r)
        throw vb::Errore(
            429, errore.isEmpty() ? QStringLiteral("Impossibile creare l'oggetto del registro") : errore);
    return r;
}

// The two defaults are independent: root 0 with a key already given changes the root alone.
void impostaPredefiniti(long& radice, QString& chiave) {
    if (radice == 0) radice = long(os::HKEY_CURRENT_USER);
    if (chiave.isEmpty()) chiave = ChiaveProgramma();
}

void sollevaSeErrore(const classlib::cRegistry& r) {
    const com::ErroreOggetto& e = r.LastError();
    if (e) throw vb::Errore(e.Number, e.Description, e.Source);
}

}  // namespace

QString ChiaveProgramma() {
    return os::ChiaveProgramma();
}

bool ScriviRegistro(const QString& nomeValore, long tipo, const vb::Variante& valore, long& radice,
                    QString& chiave) {
    impostaPredefiniti(radice, chiave);
    auto r = nuovoRegistro();
    r->setClassKey(quint32(radice));
    r->setSectionKey(chiave);
    r->setValueKey(nomeValore);
    r->setValueType(quint32(tipo));
    // Drops what the object may hold from the settings above, so that the check after setValue
    // sees the outcome of the write.
    r->ClearError();
    r->setValue(valore);
    sollevaSeErrore(*r);
    return true;
}

bool ScriviRegistro(const QString& nomeValore, const vb::Variante& valore) {
    long radice = 0;
    QString chiave;
    return ScriviRegistro(nomeValore, os::REG_SZ, valore, radice, chiave);
}

vb::Variante LeggiRegistro(const QString& nomeValore, long tipo, long& radice, QString& chiave) {
    impostaPredefiniti(radice, chiave);
    auto r = nuovoRegistro();
    r->setClassKey(quint32(radice));
    r->setSectionKey(chiave);
    r->setValueKey(nomeValore);
    r->setValueType(quint32(tipo));
    return r->Value();
}

vb::Variante LeggiRegistro(const QString& nomeValore) {
    long radice = 0;
    QString chiave;
    return LeggiRegistro(nomeValore, os::REG_SZ, radice, chiave);
}

QString CartellaFileComuni() {
    long radice = long(os::HKEY_LOCAL_MACHINE);
    QString chiave = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion");
    QString cartella = LeggiRegistro(QStringLiteral("CommonFilesDir"), os::REG_SZ, radice, chiave).testo();
    // The first read found both root and key filled, so it left them as they were and they serve
    // again here.
    if (cartella.isEmpty())
        cartella = LeggiRegistro(QStringLiteral("ProgramFilesDir"), os::REG_SZ, radice, chiave).testo();
    // AvvisoLibreriaObsoleta appends "QD/" directly to this result, so a folder must end with a
    // separator; an empty result stays empty, which is its sign to stop.
    if (!cartella.isEmpty()) qdSistema::AggiungiBarra(cartella);
    return cartella;
}

void AvvisoLibreriaObsoleta() {
    const QString cartella = CartellaFileComuni();
    if (cartella.isEmpty()) return;  // no common-files folder here: nothing can be outdated
    const QString trovato = qdSistema::CercaFile(cartella + QStringLiteral("QD/QDClass.dll"), 0);
    if (trovato.isEmpty()) return;
    const QFileInfo file(cartella + QStringLiteral("QD/") + trovato);
    // A file dated 19 September 2014 passes, one of the day before brings the message.
    if (file.lastModified().date() >= QDate(2014, 9, 19)) return;
    vb::MsgBox(QStringLiteral(
                   "È stata rilevata una versione obsoleta di una libreria che può generare conflitti con "
                   "sistemi operativi Windows 7 / 8.\n"
                   "Si consiglia di:\n"
                   "- chiudere tutti i programmi Veltrano\n"
                   "- disinstallare il programma\n"
                   "- scaricare la versione completa dal nostro sito\n"
                   "- reinstallare il programma\n"
                   "l 'aggiornamento riguarda solo il programma, lasciando inalterati i vostri dati.\n"
                   "Lo staff tecnico è a disposizione per ogni motivo"),
               vb::vbInformation);
}

}  // namespace RegistroProgramma
