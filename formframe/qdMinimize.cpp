#include "formframe/qdMinimize.h"

namespace qdMinimize {

bool FlagCatena = false;

}  // namespace qdMinimize
