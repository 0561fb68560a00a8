#pragma once
// Settings the program reads beyond the registry values of its Parts.
#include <QString>

namespace os {

// The program's own key in the settings, "Software\Veltrano\Corvane" (under
// HKEY_CURRENT_USER): the one place that spells it.
QString ChiaveProgramma();

// The archive password, the key of every archive: the registry value `PasswordArchivi`
// under the program's key, else the default shipped in share/corvane/default-settings.conf.
// Never logged, shown or put into a message.
QString PasswordArchivi();
// The archive password shipped in share/corvane/default-settings.conf: the key of the
// archives shipped with the program ("Tabelle.mdb", the search archive).
QString PasswordArchiviPredefinita();

// A setting of the program: the registry value of that name under the program's key when it is
// a non-empty text, else the default shipped in share/corvane/default-settings.conf (empty
// when neither has it).
QString Impostazione(const QString& nome);

}  // namespace os
