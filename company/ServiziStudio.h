#pragma once
// What the company windows use of the application shell: the opening and closing of the
// studio archives and the rebuild of the company catalogue. The shell registers them at
// start-up; until then each is a harmless no-op.
#include <functional>

namespace ServiziStudio {

struct Servizi {
    std::function<void()> apriArchiviStudio;
    std::function<void()> chiudiArchiviStudio;
    std::function<void(bool mostraAttesa)> ricostruisciCatalogo;
};
void Registra(Servizi servizi);

void ApriArchiviStudio();
void ChiudiArchiviStudio();
void RicostruisciCatalogo(bool mostraAttesa);

}  // namespace ServiziStudio
