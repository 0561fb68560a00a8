#pragma once
// cQDUpdate: the updater's class as the program's update check creates it. It stores the
// program's identity and answers the three searches; the search over the internet, the
// settings window and the update from a drive or folder are not part of this edition of
// the library, so every search answers that no update has been put in place.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QObject>
#include <QString>

class cQDUpdate : public QObject, public com::Oggetto {
    Q_OBJECT
    Q_PROPERTY(bool VersioneBeta MEMBER versioneBeta_)
    Q_PROPERTY(QString VersioneProgramma MEMBER versioneProgramma_)
    Q_PROPERTY(QString NomeAggiornamento MEMBER nomeAggiornamento_)
    Q_PROPERTY(QString NomeProgramma MEMBER nomeProgramma_)
    Q_PROPERTY(QString PathUpdate MEMBER pathUpdate_)
    Q_PROPERTY(QString PathArchivi MEMBER pathArchivi_)

  public:
    static constexpr const char* kClassId = com::IdClassi::kcQDUpdate;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    // The error of an action this edition does not offer (the language's "object doesn't
    // support this action").
    static constexpr long kAzioneNonDisponibile = 445;

    // Settings window, then the user's choice; true when an update is in place. This edition
    // has no window: false, with error kAzioneNonDisponibile on the object.
    Q_INVOKABLE bool Configura();
    // A search at once; true when an update is in place.
    Q_INVOKABLE bool Aggiorna();
    // The scheduled search; true when an update is in place.
    Q_INVOKABLE bool AutoUpdate();

  private:
    bool versioneBeta_ = false;
    QString versioneProgramma_;
    QString nomeAggiornamento_;
    QString nomeProgramma_;
    QString pathUpdate_;
    QString pathArchivi_;
};
