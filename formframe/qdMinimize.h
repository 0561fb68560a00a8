#pragma once
// The minimised-windows module as the record card frame uses it: the chain flag, set by a
// closing window just before it runs its pending menu command, read and cleared by the
// layout of the frame of the window that the command opens.
namespace qdMinimize {

extern bool FlagCatena;

}  // namespace qdMinimize
