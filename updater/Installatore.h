#pragma once
// The last step of every update, from the internet or from a drive or folder: the package
// (a zip) is accepted only when its Ed25519 signature checks against the public key of the
// settings; then only the installer "<NomeProgramma>.msi" and its signature ".msi.sig" are
// taken out of it, by name, into a folder of passage inside PathUpdate, the installer's own
// signature is checked, and both are renamed into PathUpdate (the signature first). Nothing
// is run: the program's check at the next start hands the installer to the update launcher.
#include <QString>

namespace aggiornamento {

struct EsitoInstallazione {
    bool riuscita = false;
    // Why it failed, in Italian, to be put in the message that says so.
    QString motivo;
};

// The package and its signature file must be private files (in the temporary folder), so
// that what is checked is what is unpacked.
EsitoInstallazione InstallaPacchetto(const QString& pacchetto, const QString& firma);

// The installer's path, PathUpdate + NomeProgramma + ".msi".
QString PercorsoInstallatore();

// The folder that keeps a copy of the downloaded package: the data folder (PathUpdate up to
// the last "ARCHIVI.QD" in it, without regard to case, and the separator after it), else
// PathArchivi, followed by "Aggiornamenti/".
QString CartellaCopie();

}  // namespace aggiornamento
