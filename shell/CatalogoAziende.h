#pragma once
// The company catalogue ElencoAziende of the studio archive, rebuilt from the company
// folders: one row per folder, named from the company's latest fiscal year.
namespace MainModulo {

// Makes sure of the studio archive, opens the studio archives, rebuilds the catalogue
// (with the wait window when mostraAttesa) and closes the studio archives again.
void RicostruisciCatalogo(bool mostraAttesa);
// The rebuild proper, on an open "dbDatiStudio".
void CaricaCatalogoAziende();

}  // namespace MainModulo
