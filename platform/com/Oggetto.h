#pragma once
// The base of every class a library offers by class identifier. An object reports a
// failure of its own through the result of its action member or through LastError();
// no exception ever leaves a library.
#include <QString>

namespace com {

struct ErroreOggetto {
    long Number = 0;
    QString Description;
    QString Source;
    explicit operator bool() const { return Number != 0; }
};

class Oggetto {
  public:
    virtual ~Oggetto() = default;
    // The class identifier it was created by, "{8BD63118-...}".
    virtual QString ClassId() const = 0;
    // The last error raised by a member, cleared by the next successful call.
    const ErroreOggetto& LastError() const { return errore_; }
    void ClearError() { errore_ = {}; }

  protected:
    void impostaErrore(long numero, const QString& descrizione, const QString& origine) {
        errore_ = {numero, descrizione, origine};
    }

  private:
    ErroreOggetto errore_;
};

}  // namespace com

// Every library exports this one function; the factory looks it up by name.
// Returns a new object (owned by the caller) or nullptr for an unknown identifier.
extern "C" using CorvaneCreaOggettoFn = com::Oggetto * (*)(const char* classId);
#define CORVANE_CREA_OGGETTO_SIMBOLO "CorvaneCreaOggetto"
