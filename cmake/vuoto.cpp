// Keeps a library of a folder whose modules are still to come non-empty.
