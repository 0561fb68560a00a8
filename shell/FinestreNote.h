#pragma once
// The windows and actions of the notes and documents that the dispatcher reaches.

namespace FinestreNote {

// Registers them with the dispatcher: one instance of each window, shown modeless.
void Registra();

}  // namespace FinestreNote
