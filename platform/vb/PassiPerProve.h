#pragma once
// The named steps of work on the data folder (creating, copying, deleting, importing, saving,
// backing up, restoring, compacting), for the tests that make the work fail or stop the
// process at each of them. One hook for every floor of the program: the company operations
// reach it through OperazioneAnnullabile, the archives' engine and the backup directly.
#include <QString>
#include <functional>

namespace vb {

// Called with the name of every step; raising there makes the work fail at that step. The
// steps of the daily compaction (names beginning "compattazione:") are points where a process
// may be stopped: a fault raised there fails only the compaction, which an opening goes past.
// So are the steps of a work already confirmed (names beginning "dopo la conferma:", the
// removal of what it put aside): a fault there is written to the log, the work stays done.
// An empty function: no fault (the default).
using GuastoPerProve = std::function<void(const QString& passo)>;
void ImpostaGuastoPerProve(GuastoPerProve guasto);

// A step of the work begins.
void PassoPerProve(const QString& nome);

}  // namespace vb
