#include "formframe/PaginaMenu.h"

// The page interface has no code of its own: this file carries its meta-object.
