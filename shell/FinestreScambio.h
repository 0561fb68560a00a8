#pragma once
// The windows of XBRL and data exchange that the dispatcher reaches.

namespace FinestreScambio {

// Registers them with the dispatcher (one instance of each, shown modeless) and with the
// minimised-windows strip.
void Registra();

}  // namespace FinestreScambio
