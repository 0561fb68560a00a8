#pragma once
// The windows of the official balance sheet as the dispatcher opens them: the balance window
// ("GestioneBilancio") and the deductible interest ("Rol").
namespace Bilancio {

void Registra();

}  // namespace Bilancio
