#pragma once
// The number of the vb::Errore a call raises, 0 when it raises none.
#include "platform/vb/Errore.h"

#include <functional>

inline long NumeroErrore(const std::function<void()>& chiamata) {
    try {
        chiamata();
    } catch (const vb::Errore& e) {
        return e.Number();
    }
    return 0;
}
