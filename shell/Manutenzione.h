#pragma once
// The windows of maintenance and assistance as the shell reaches them: the function search
// behind the search box, the windows the dispatcher opens and the what's-new window of the
// start; and the what's-new page of a new version put in the program folder.
namespace Manutenzione {

void Registra();

}  // namespace Manutenzione
