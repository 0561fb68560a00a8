#pragma once
// The pages the program ships in its folder (the tutorial, what is new): the address a
// browser control is sent to, found without regard to the case of its name; for a page
// that is not there, a page of our own that says so in Italian instead of the browser's
// error page.
#include <QString>
#include <QUrl>

namespace PaginaLocale {

// cartella ends with "/"; relativo may hold folders ("Tutorial/Tutorial.htm").
QUrl Indirizzo(const QString& cartella, const QString& relativo);
// The text of the page shown in place of a missing one.
QString TestoPaginaMancante(const QString& percorso);

}  // namespace PaginaLocale
