#pragma once
// Damage done on purpose to an archive file, for the tests of what the program does with
// damaged, emptied and read-only archives.
#include <QByteArray>
#include <QString>

namespace rovina {

enum class Danno {
    Vuoto,          // 0 bytes
    Troncato,       // the second half of its pages cut away
    PrimaPagina,    // the first page overwritten with random bytes
    PaginaInMezzo,  // a page in the middle overwritten with random bytes
    Cartella,       // a folder in its place
    SolaLettura,    // mode 0444
};

// The name of the damage, for the test's messages.
const char* Nome(Danno danno);
// Damages the file in place (random bytes from a fixed seed, so a run can be repeated);
// false when it could not.
bool Danneggia(const QString& percorso, Danno danno);

// The SHA-256 of the file's content in hex; "<cartella>" for a folder, "<assente>" when
// there is nothing at the path.
QByteArray Impronta(const QString& percorso);

// While it lives, the calling thread gives up the right to pass over the permissions of
// files (a test run as root keeps it otherwise), so that a file of mode 0444 is read-only
// for it as for any user. Without that right already, it changes nothing.
class SenzaPrivilegiSuiFile {
  public:
    SenzaPrivilegiSuiFile();
    ~SenzaPrivilegiSuiFile();
    SenzaPrivilegiSuiFile(const SenzaPrivilegiSuiFile&) = delete;
    SenzaPrivilegiSuiFile& operator=(const SenzaPrivilegiSuiFile&) = delete;

  private:
    bool cambiati_ = false;
    unsigned effettivi_[2] = {0, 0};
};

}  // namespace rovina
