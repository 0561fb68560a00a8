#pragma once
// Who holds a marker file the program leaves while it works (the flag of a compaction): the
// process, its start, the host and the host's boot. A marker whose owner is gone (a kill, a
// power cut) is the program's own leftover and need not be waited for.
#include <QByteArray>
#include <QString>

namespace os {

// The lines that name this process as the owner, to be written in the marker.
QByteArray TestoProprietario();

// True when the text names an owner that surely no longer runs: a process of this host that
// has ended (or whose number another process now has), or any process of an earlier boot of
// this host. A text of another host, or without an owner, is not known to be gone.
bool ProprietarioScomparso(const QByteArray& testo);

// A mark on a file that this process works on it: a shared lock on a byte range no archive
// engine uses, owned by an open file of its own (so that no other closing of the file drops
// it), gone when the process ends however it ends, on this host or through the file server.
class SegnoUso {
  public:
    SegnoUso() = default;
    ~SegnoUso();
    SegnoUso(const SegnoUso&) = delete;
    SegnoUso& operator=(const SegnoUso&) = delete;
    // Marks the file (an earlier mark of this object is taken off first); false when it cannot.
    bool Metti(const QString& percorso);
    void Togli();

  private:
    int fd_ = -1;
};

// True when a mark another open file holds is on the file (another workstation, or another
// part of this process, works on it).
bool InUsoAltrove(const QString& percorso);

}  // namespace os
