#pragma once
// Who holds a marker file the program leaves while it works (the flag of a compaction): the
// process, its start, the host and the host's boot. A marker whose owner is gone (a kill, a
// power cut) is the program's own leftover and need not be waited for.
#include <QByteArray>

namespace os {

// The lines that name this process as the owner, to be written in the marker.
QByteArray TestoProprietario();

// True when the text names an owner that surely no longer runs: a process of this host that
// has ended (or whose number another process now has), or any process of an earlier boot of
// this host. A text of another host, or without an owner, is not known to be gone.
bool ProprietarioScomparso(const QByteArray& testo);

}  // namespace os
