#pragma once
// The interface of the fake class, shared by the stand-in library and the test.
#include "platform/com/Oggetto.h"

class OggettoFinto : public com::Oggetto {
  public:
    virtual QString Saluta(const QString& nome) = 0;
};
