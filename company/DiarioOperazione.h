#pragma once
// The journal of a piece of work on the shared data folder that a kill or a power cut may stop
// between its steps (the deletion of a company or of a year, a restore): a hidden file written
// before the first step, with the work's own lines and the workstation doing it
// (os::TestoProprietario), one line for each step before the step is made, and removed after
// the last. The next start reads the journal of a work that stopped, finishes or undoes the
// work and tells the user. A journal whose owner may still be at work (a live process of this
// host, or another host's journal changed within the hour) is left alone.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

class DiarioOperazione {
  public:
    // Creates the journal at percorso, which must not exist, with the lines given and the
    // owner's, on the disk before it returns. Raises vb::Errore 58 when a journal is there (a
    // work of the same name under way or stopped), another number when it cannot be written.
    DiarioOperazione(const QString& percorso, const QStringList& righe);
    ~DiarioOperazione();
    DiarioOperazione(const DiarioOperazione&) = delete;
    DiarioOperazione& operator=(const DiarioOperazione&) = delete;

    // Appends a line (no line break in it), on the disk before it returns; raises vb::Errore.
    void Annota(const QString& riga);
    const QString& Percorso() const { return percorso_; }

    // A journal as the start reads it: its lines (the owner's taken out) and who wrote it.
    struct Letto {
        QStringList righe;
        QString host;              // the workstation that wrote it
        bool abbandonato = false;  // its owner is gone, or it is older than limite
    };
    // nullopt when the file cannot be read. A journal of this host is abandoned once its process
    // has ended; one of another host once it was last changed before limite.
    static std::optional<Letto> Leggi(const QString& percorso, const QDateTime& limite);
    // The value of the first line "nome=value" among the lines; empty when none.
    static QString Valore(const QStringList& righe, const QString& nome);

  private:
    QString percorso_;
    int fd_ = -1;
};
