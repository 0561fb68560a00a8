#pragma once
// Who holds a marker file the program leaves while it works (the flag of a compaction): the
// process, its start, the host and the host's boot. A marker whose owner is gone (a kill, a
// power cut) is the program's own leftover and need not be waited for.
#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace os {

// The lines that name this process as the owner, to be written in the marker.
QByteArray TestoProprietario();

// True when the text names an owner that surely no longer runs: a process of this host that
// has ended (or whose number another process now has), or any process of an earlier boot of
// this host. A text of another host, or without an owner, is not known to be gone.
bool ProprietarioScomparso(const QByteArray& testo);

// How often a mark file is renewed, and how long a mark file of another host that nothing
// else shows alive counts as alive without a renewal.
constexpr int kRinnovoSegnoSecondi = 60;
constexpr int kDurataSegnoSecondi = 300;

// Who else works on a marked file.
struct UsoAltrui {
    QString postazione;  // the workstation; empty when only the lock tells
    QString utente;
    QDateTime dal;          // when the mark was put
    QDateTime ultimoSegno;  // its last renewal
    // Surely at work: the lock is seen, or the process runs on this host, or the mark was
    // renewed lately. False: a mark of another host not renewed for long, which a workstation
    // switched off or stopped may have left.
    bool certo = true;
    QString segno;  // the mark file; empty when only the lock tells
    // "postazione PC-2, utente mario, dal 12/03/2025 10:15"; empty when only the lock tells.
    QString Descrizione() const;
};

class SegnoUso;

// The other work on the file, as its marks tell: the lock of another open file, and the mark
// files of other processes (those of processes of this host that have ended, or of an earlier
// boot, are removed on the way). Nothing when none. proprio: this process's own mark on the
// file, whose lock and mark file do not count.
std::optional<UsoAltrui> UsoAltrove(const QString& percorso, const SegnoUso* proprio = nullptr);

// True when another open file holds the lock or another process's mark file is beside the
// file (another workstation, or another part of this process, works on it).
bool InUsoAltrove(const QString& percorso);

// A mark on a file that this process works on it, in two forms:
// - a shared lock on a byte range no archive engine uses, owned by an open file of its own (so
//   that no other closing of the file drops it), gone when the process ends however it ends,
//   on this host or through a file server that passes locks on;
// - a mark file beside it, "<file>.InUso.<host>.<process>", naming the workstation, the user,
//   the time and the process (TestoProprietario), renewed every kRinnovoSegnoSecondi while the
//   event loop runs: seen on any share, also on one whose locks stay on each client.
class SegnoUso {
  public:
    SegnoUso();
    ~SegnoUso();
    SegnoUso(const SegnoUso&) = delete;
    SegnoUso& operator=(const SegnoUso&) = delete;
    // Marks the file (an earlier mark of this object is taken off first); false when the lock
    // cannot be taken. A mark file that cannot be written now is written at a renewal.
    bool Metti(const QString& percorso);
    void Togli();
    // The file marked; empty when none.
    const QString& Percorso() const { return percorso_; }

  private:
    friend std::optional<UsoAltrui> UsoAltrove(const QString&, const SegnoUso*);
    bool blocca();
    void rinnova();
    int fd_ = -1;
    long long byte_ = 0;  // the byte of the marks' range this mark locks
    QString percorso_;
    QString segno_;  // the mark file
    QByteArray testo_;
    std::unique_ptr<QTimer> rinnovo_;
};

}  // namespace os
