#pragma once
// Registration of the library's classes by class identifier. Each class's .cpp file
// registers itself with CORVANE_REGISTRA_CLASSE(Tipo), by Tipo::kClassId; the exported CorvaneCreaOggetto
// creates an object of a registered identifier (case-insensitive, braces required).
#include "platform/com/Oggetto.h"

#include <QString>
#include <functional>

namespace classlib {

using Creatore = std::function<com::Oggetto*()>;
// Registers a creator; returns true so that it can initialise a static.
bool RegistraClasse(const QString& classId, Creatore creatore);

}  // namespace classlib

#define CORVANE_CONCAT2(a, b) a##b
#define CORVANE_CONCAT(a, b) CORVANE_CONCAT2(a, b)
#define CORVANE_REGISTRA_CLASSE(Tipo)                                                                \
    namespace {                                                                                      \
    const bool CORVANE_CONCAT(registrata_, __LINE__) = ::classlib::RegistraClasse(                   \
        QString::fromLatin1(Tipo::kClassId), [] { return static_cast<com::Oggetto*>(new Tipo()); }); \
    }
