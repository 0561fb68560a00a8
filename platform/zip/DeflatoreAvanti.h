#pragma once
// Deflating ahead: the files of an archive being written deflated on the machine's cores while
// the library writes the entries before them, and the library's source that hands each over.
#include "platform/os/LavoroAvanti.h"

#include <zip.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <vector>

namespace zipx::interno {

// A file deflated for its entry: the raw deflate stream (as an entry holds it), its CRC and size.
struct Deflato {
    QByteArray dati;
    quint32 crc = 0;
    qint64 dimensione = 0;
    qint64 compressa = 0;
    int erroreSistema = 0;  // errno of a read that failed
    bool fallito = false;
    bool pronto = false;
};

// What one thread deflates at most, and what the entries deflated ahead may hold together: a
// larger file is deflated by the library as it is written.
constexpr qint64 kMassimoDeflatoAvanti = qint64(32) << 20;
constexpr qint64 kMassimoInVolo = qint64(128) << 20;

Deflato deflata(const QString& percorso, int livello);

// The whole file; false with the system's cause in *numero when it cannot be read whole.
bool leggiFile(const QString& percorso, QByteArray* dati, int* numero);

// Deflates the files of an archive being written on the machine's cores, a few entries ahead
// of the one the library writes: the library asks for them in the order of the entries and
// takes each as it is (raw deflate data with its CRC and size), so that the archive is what
// a single thread would write.
class DeflatoreAvanti {
  public:
    explicit DeflatoreAvanti(int livello) : livello_(livello) {}
    ~DeflatoreAvanti() { lavoro_.Ferma(); }
    DeflatoreAvanti(const DeflatoreAvanti&) = delete;
    DeflatoreAvanti& operator=(const DeflatoreAvanti&) = delete;

    // Under the lock, and into a deque: an entry added while others are deflated (or handed to
    // the library) moves none of them, so the reference Prendi gave stays good.
    int Aggiungi(const QString& percorso, qint64 dimensione) {
        std::lock_guard l(mutex_);
        voci_.push_back({percorso, dimensione, {}});
        return int(voci_.size()) - 1;
    }
    // The entry i deflated, waited for; the entries after it are started meanwhile. The
    // reference holds until the deflater goes.
    const Deflato& Prendi(int i) {
        std::vector<int> nuove;
        {
            std::lock_guard l(mutex_);
            while (avviate_ < int(voci_.size()) &&
                   (avviate_ <= i ||
                    (avviate_ - i < avanti_ && inVolo_ + voci_[avviate_].dimensione <= kMassimoInVolo))) {
                inVolo_ += voci_[avviate_].dimensione;
                nuove.push_back(avviate_++);
            }
        }
        // Started without the lock: where no thread can be had, a job runs here and takes it.
        for (const int n : nuove) avvia(n);
        std::unique_lock l(mutex_);
        pronto_.wait(l, [&] { return voci_[i].esito.pronto; });
        return voci_[i].esito;
    }
    // The data of entry i have been written: only its figures are kept.
    void Rilascia(int i) {
        std::lock_guard l(mutex_);
        Voce& v = voci_[i];
        if (!v.esito.pronto || v.rilasciata) return;
        v.esito.dati = QByteArray();
        v.rilasciata = true;
        inVolo_ -= v.dimensione;
    }

  private:
    struct Voce {
        QString percorso;
        qint64 dimensione = 0;
        Deflato esito;
        bool rilasciata = false;
    };

    void avvia(int i) {
        QString percorso;
        {
            std::lock_guard l(mutex_);
            percorso = voci_[size_t(i)].percorso;
        }
        lavoro_.Avvia([this, i, percorso] {
            Deflato d;
            std::exception_ptr errore;
            try {
                d = deflata(percorso, livello_);
            } catch (...) {
                // Out of memory: the entry fails as a read would, with the cause.
                d = Deflato{};
                d.fallito = true;
                d.erroreSistema = ENOMEM;
                errore = std::current_exception();
            }
            d.pronto = true;
            {
                std::lock_guard l(mutex_);
                voci_[i].esito = std::move(d);
                pronto_.notify_all();
            }
            if (errore) std::rethrow_exception(errore);
        });
    }

    const int livello_;
    const int avanti_ = 4 * os::LavoroAvanti::Fili(os::LavoroAvanti::Genere::Calcolo);
    std::deque<Voce> voci_;  // grows at the end only: its elements never move
    int avviate_ = 0;
    qint64 inVolo_ = 0;
    // The standard library's lock and wait, whose hand-over the thread checkers see (Qt's own,
    // not built for them, would show every entry as a race).
    std::mutex mutex_;
    std::condition_variable pronto_;
    os::LavoroAvanti lavoro_{os::LavoroAvanti::Genere::Calcolo};
};

// The library's source of the file at `percorso`, deflated ahead by `deflatore` (which must
// outlive the archive); null when the library cannot make one.
zip_source_t* sorgenteDeflata(zip_t* z, DeflatoreAvanti& deflatore, const QString& percorso,
                              qint64 dimensione);

}  // namespace zipx::interno
