#pragma once
// The print job of one printout of the balance, created through the class factory and held so
// that it is always closed: when the printout leaves early (an archive error in the middle of
// the rows), the job is closed as if it had ended, its window is enabled again and its
// preview or output gets the pages written so far.
#include "printengine/QDPrinterEngine.h"

#include <QString>

#include <memory>

class GuardiaStampa {
  public:
    // Creates the job; a factory that cannot give one raises vb::Errore(429) with its message.
    GuardiaStampa();
    ~GuardiaStampa();
    GuardiaStampa(const GuardiaStampa&) = delete;
    GuardiaStampa& operator=(const GuardiaStampa&) = delete;

    printengine::QDPrinterEngine* operator->() const { return prn_.get(); }
    printengine::QDPrinterEngine& operator*() const { return *prn_; }
    // Closes the job when it is open (ChiudiStampa), once.
    void Chiudi();
    // The name of a printout's files (its PDF, its CSV copy, the copy the user saves): the code
    // of the company in line, the printout and the fiscal year, "DEMO-bilancio-esteso-2025".
    static QString NomeFile(const QString& stampa);

  private:
    std::unique_ptr<printengine::QDPrinterEngine> prn_;
};
