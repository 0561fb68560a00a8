#pragma once
// cQDUpdate: the updater's class. The program sets its properties (kept in the process's
// one state, StatoAggiornamento.h, not in the object) and calls one member:
// - AutoUpdate at every start: a search when the schedule of "UPDATE.INI" says one is due
//   (a beta at every call), after the notice window when RichiediConferma is set;
// - Configura from the menu: the settings window, then what the user chose there;
// - Aggiorna: a search at once, with the values the library holds.
// Each answers true when an installer (checked against its signature) is now in the updates
// folder for the program's check at the next start. No exception leaves the library: a
// failure is the member's false result with NumeroErrore and DescrizioneErrore on the object
// (5 a FrequenzaVerifica outside 0 to 3, 9 a listed version of fewer than three numbers).
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QObject>
#include <QString>

class cQDUpdate : public QObject, public com::Oggetto {
    Q_OBJECT
    Q_PROPERTY(bool VersioneBeta READ versioneBeta WRITE setVersioneBeta)
    Q_PROPERTY(QString VersioneProgramma READ versioneProgramma WRITE setVersioneProgramma)
    Q_PROPERTY(QString NomeAggiornamento READ nomeAggiornamento WRITE setNomeAggiornamento)
    Q_PROPERTY(QString NomeProgramma READ nomeProgramma WRITE setNomeProgramma)
    Q_PROPERTY(QString PathUpdate READ pathUpdate WRITE setPathUpdate)
    Q_PROPERTY(QString PathArchivi READ pathArchivi WRITE setPathArchivi)
    Q_PROPERTY(long NumeroErrore READ NumeroErrore)
    Q_PROPERTY(QString DescrizioneErrore READ DescrizioneErrore)

  public:
    static constexpr const char* kClassId = com::IdClassi::kcQDUpdate;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    Q_INVOKABLE bool Configura();
    Q_INVOKABLE bool Aggiorna();
    Q_INVOKABLE bool AutoUpdate();

    long NumeroErrore() const { return LastError().Number; }
    QString DescrizioneErrore() const { return LastError().Description; }

    // The library's search entry: with lAvviso the notice window may come first.
    bool CercaAggiornamenti(bool lAvviso);

    bool versioneBeta() const;
    void setVersioneBeta(bool v);
    QString versioneProgramma() const;
    void setVersioneProgramma(const QString& v);
    QString nomeAggiornamento() const;
    void setNomeAggiornamento(const QString& v);
    QString nomeProgramma() const;
    void setNomeProgramma(const QString& v);
    QString pathUpdate() const;
    void setPathUpdate(const QString& v);
    QString pathArchivi() const;
    void setPathArchivi(const QString& v);

    // The address "Scarica file" opens: the setting `IndirizzoAggiornamenti` (default
    // "https://www.veltrano.it/public/") followed by NomeAggiornamento and "Update.exe".
    static QString IndirizzoScaricamento();

  private:
    bool esegui(bool (cQDUpdate::*membro)());
    bool configura();
    bool autoUpdate();
    bool aggiorna();
};
