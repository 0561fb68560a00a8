/*
 * Breaks an archive file in one chosen way, hashes a file's content so that two states can be
 * compared, and lowers the calling thread's file privileges for the life of an object. The damages
 * that cut or overwrite work on whole 1024-byte pages.
 */
#include "ArchivioRovinato.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace rovina {

namespace {

constexpr qint64 kPagina = 1024;  // the page of the archives

// The generator is built anew from the same seed, so calls of equal length give identical bytes:
// the first-page and middle-page damages write the same 1024.
QByteArray casuali(qint64 quanti) {
    QRandomGenerator generatore(20240229);
    QByteArray b(quanti, '\0');
    for (char& c : b) c = char(generatore.bounded(256));
    return b;
}

bool scrivi(const QString& percorso, qint64 posizione, const QByteArray& dati) {
    QFile f(percorso);
    return f.open(QIODevice::ReadWrite) && f.seek(posizione) && f.write(dati) == dati.size();
}

}  // namespace

const char* Nome(Danno danno) {
    switch (danno) {
        case Danno::Vuoto:
            return "vuoto";
        case Danno::Troncato:
            return "troncato";
        case Danno::PrimaPagina:
            return "prima pagina casuale";
        case Danno::PaginaInMezzo:
            return "pagina in mezzo casuale";
        case Danno::Cartella:
            return "cartella al suo posto";
        case Danno::SolaLettura:
            return "sola lettura";
    }
    return "?";
}

bool Danneggia(const QString& percorso, Danno danno) {
    const qint64 pagine = QFileInfo(percorso).size() / kPagina;
    switch (danno) {
        case Danno::Vuoto:
            return QFile::resize(percorso, 0);
        case Danno::Troncato:
            // Integer division rounds down: 5 pages leave 2, that is 2048 bytes. A single page
            // would leave none, which is the Vuoto case, hence the minimum of 2.
            return pagine >= 2 && QFile::resize(percorso, (pagine / 2) * kPagina);
        case Danno::PrimaPagina:
            return scrivi(percorso, 0, casuali(kPagina));
        case Danno::PaginaInMezzo:
            // With at least 3 pages the target is neither the first nor the last: 3 pages give
            // page 1, at offset 1024.
            return pagine >= 3 && scrivi(percorso, (pagine / 2) * kPagina, casuali(kPagina));
        case Danno::Cartella:
            return QFile::remove(percorso) && QDir().mkdir(percorso);
        case Danno::SolaLettura:
            return QFile::setPermissions(
                percorso, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    return false;
}

QByteArray Impronta(const QString& percorso) {
    const QFileInfo fi(percorso);
    if (fi.isDir()) return "<cartella>";
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly)) return "<assente>";
    QCryptographicHash h(QCryptographicHash::Sha256);
    h.addData(&f);
    return h.result().toHex();
}

SenzaPrivilegiSuiFile::SenzaPrivilegiSuiFile() {
    __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dati[2] = {};
    if (::syscall(SYS_capget, &testa, dati) != 0) return;
    effettivi_[0] = dati[0].effective;
    effettivi_[1] = dati[1].effective;
    // These are bits 1, 2 and 3 of the first 32-bit word, so the mask is 14. Only the effective
    // set loses them; the permitted set keeps them, which lets the destructor raise them again.
    const unsigned via = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER);
    if ((dati[0].effective & via) == 0) return;
    dati[0].effective &= ~via;
    cambiati_ = ::syscall(SYS_capset, &testa, dati) == 0;
}

// Must run on the constructor's thread: pid 0 in the header means the calling thread.
SenzaPrivilegiSuiFile::~SenzaPrivilegiSuiFile() {
    if (!cambiati_) return;
    __user_cap_header_struct testa{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct dati[2] = {};
    if (::syscall(SYS_capget, &testa, dati) != 0) return;
    dati[0].effective = effettivi_[0];
    dati[1].effective = effettivi_[1];
    ::syscall(SYS_capset, &testa, dati);
}

}  // namespace rovina
