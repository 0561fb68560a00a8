#include "platform/os/DomandaConLimite.h"

#include "platform/os/Fili.h"
#include "platform/os/Montaggi.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace os {

namespace {

// One question, shared by its thread and the caller waiting for it.
struct Domanda {
    std::mutex mutex;
    std::condition_variable finita;
    bool fine = false;
    std::exception_ptr errore;
    std::function<void()> corpo;
    QString montaggio;
};

// The questions left waiting on a share, by the mount they wait on. Never destroyed: a thread
// still waiting when the program ends may find it after the end of main.
struct InSospeso {
    std::mutex mutex;
    std::map<QString, std::shared_ptr<Domanda>> perMontaggio;
    AttesaDomande attesa;
};

InSospeso& inSospeso() {
    static auto* s = new InSospeso;
    return *s;
}

void esegui(const std::shared_ptr<Domanda>& d) {
    try {
        d->corpo();
    } catch (...) {
        d->errore = std::current_exception();
    }
    // The question's captures go with the thread that asked it, not with the last owner.
    d->corpo = nullptr;
    {
        std::lock_guard<std::mutex> l(d->mutex);
        d->fine = true;
        d->finita.notify_all();
    }
    // A question left waiting on its mount frees the mount once it ends.
    std::lock_guard<std::mutex> l(inSospeso().mutex);
    const auto i = inSospeso().perMontaggio.find(d->montaggio);
    if (i != inSospeso().perMontaggio.end() && i->second == d) inSospeso().perMontaggio.erase(i);
}

// The mount the path lies on, from the table alone.
QString montaggioDi(const QString& percorso) {
    return MontaggioDi(QDir::cleanPath(QDir(percorso).absolutePath())).punto;
}

bool attendiFine(Domanda& d, std::chrono::milliseconds quanto) {
    std::unique_lock<std::mutex> l(d.mutex);
    return d.finita.wait_for(l, quanto, [&] { return d.fine; });
}

}  // namespace

void RegistraAttesaDomande(AttesaDomande attesa) {
    std::lock_guard<std::mutex> l(inSospeso().mutex);
    inSospeso().attesa = std::move(attesa);
}

QString TestoNonRisponde(const QString& cartella) {
    return QStringLiteral(
               "La cartella \"%1\" non risponde: il disco o la condivisione di rete che la contiene non è "
               "raggiungibile.\nControllare il collegamento e riprovare.")
        .arg(QDir::toNativeSeparators(cartella));
}

int DomandeInSospeso() {
    std::lock_guard<std::mutex> l(inSospeso().mutex);
    return int(inSospeso().perMontaggio.size());
}

EsitoDomanda AttendiDomanda(const QString& percorso, std::function<void()> domanda, int limiteMs) {
    const QString montaggio = montaggioDi(percorso);
    AttesaDomande attesa;
    {
        std::lock_guard<std::mutex> l(inSospeso().mutex);
        if (inSospeso().perMontaggio.count(montaggio)) return EsitoDomanda::NonRisponde;
        attesa = inSospeso().attesa;
    }
    auto d = std::make_shared<Domanda>();
    d->corpo = std::move(domanda);
    d->montaggio = montaggio;
    std::thread filo;
    if (!AvviaFilo(&filo, [d] { esegui(d); })) {
        // No thread to be had: the question is asked here, as it would be without a bound.
        esegui(d);
    } else {
        filo.detach();
    }

    QElapsedTimer orologio;
    orologio.start();
    // Events turn only on the thread that has them: a worker waits without.
    const bool eventi =
        QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    AttesaMostrata mostrata;
    bool iniziata = false;
    EsitoDomanda esito = EsitoDomanda::Risposta;
    while (!attendiFine(*d, std::chrono::milliseconds(eventi ? 10 : 50))) {
        const qint64 trascorsi = orologio.elapsed();
        if (trascorsi >= limiteMs) {
            esito = EsitoDomanda::NonRisponde;
            break;
        }
        if (!eventi) continue;
        if (!iniziata && attesa) {
            iniziata = true;
            mostrata = attesa(QStringLiteral("Attendere: la cartella \"%1\" non ha ancora risposto...")
                                  .arg(QDir::toNativeSeparators(percorso)));
        }
        if (mostrata.avanza && !mostrata.avanza(int(trascorsi * 100 / qMax(1, limiteMs)))) {
            esito = EsitoDomanda::Annullata;
            break;
        }
        QCoreApplication::processEvents();
    }
    if (mostrata.fine) mostrata.fine();
    if (esito != EsitoDomanda::Risposta) {
        // Left waiting: the mount is held as not answering until the question ends (its thread
        // then frees it, waiting for this lock if it ends meanwhile).
        std::lock_guard<std::mutex> l(inSospeso().mutex);
        if (!attendiFine(*d, std::chrono::milliseconds(0))) inSospeso().perMontaggio.emplace(montaggio, d);
        return esito;
    }
    if (d->errore) std::rethrow_exception(d->errore);
    return esito;
}

}  // namespace os
