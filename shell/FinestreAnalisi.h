#pragma once
// The windows of the financial analysis that the dispatcher reaches: the three reclassified
// statements and the ratios window (whose group the dispatcher puts into "Indici" first).

namespace FinestreAnalisi {

// Registers them with the dispatcher (one instance of each, shown modeless) and with the
// minimised-windows strip.
void Registra();

}  // namespace FinestreAnalisi
