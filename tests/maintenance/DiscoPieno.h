#pragma once
// A disk that fills up. Where the test may mount file systems, a tmpfs of the given size is
// mounted on the folder for the life of the object, and everything written there beyond it
// fails with "no space left". Elsewhere (no privilege to mount), every file this process
// writes anywhere is limited to that size while the limit is on (RLIMIT_FSIZE, the signal it
// raises ignored): a write past it fails, which the code under test meets the same way.
// CORVANE_PROVE_SENZA_MOUNT=1 forces the second way. A read-only disk (solaLettura) exists only
// where the test may mount: Montato() says whether it does.
#include <QDir>
#include <QString>

#include <sys/mount.h>
#include <sys/resource.h>
#include <csignal>
#include <cstdlib>

namespace provacopia {

// The two ways a disk refuses a file, each with the cause the program gives for it.
struct CasoDisco {
    const char* caso;
    bool solaLettura;
    const char* causa;
};
inline constexpr CasoDisco kCasiDisco[] = {{"disco pieno", false, "spazio su disco esaurito"},
                                           {"disco di sola lettura", true, "il disco è di sola lettura"}};

class DiscoPieno {
  public:
    DiscoPieno(const QString& cartella, qint64 byte, bool solaLettura = false)
        : cartella_(cartella), byte_(byte) {
        QDir().mkpath(cartella);
        if (qEnvironmentVariableIsEmpty("CORVANE_PROVE_SENZA_MOUNT")) {
            const QByteArray opzioni = "size=" + QByteArray::number(byte) + ",mode=0700";
            montato_ = ::mount("tmpfs", QFile::encodeName(cartella).constData(), "tmpfs",
                               solaLettura ? MS_RDONLY : 0, opzioni.constData()) == 0;
        }
    }
    ~DiscoPieno() {
        Disattiva();
        if (montato_) ::umount2(QFile::encodeName(cartella_).constData(), MNT_DETACH);
    }
    DiscoPieno(const DiscoPieno&) = delete;
    DiscoPieno& operator=(const DiscoPieno&) = delete;

    bool Montato() const { return montato_; }
    // From here on the disk is full (a mounted tmpfs always is).
    void Attiva() {
        if (montato_ || attivo_) return;
        ::getrlimit(RLIMIT_FSIZE, &prima_);
        segnale_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit r = prima_;
        r.rlim_cur = rlim_t(byte_);
        attivo_ = ::setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    void Disattiva() {
        if (!attivo_) return;
        ::setrlimit(RLIMIT_FSIZE, &prima_);
        std::signal(SIGXFSZ, segnale_);
        attivo_ = false;
    }

  private:
    QString cartella_;
    qint64 byte_;
    bool montato_ = false;
    bool attivo_ = false;
    rlimit prima_{};
    void (*segnale_)(int) = SIG_DFL;
};

}  // namespace provacopia
