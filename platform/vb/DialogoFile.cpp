/*
 * Opens Qt's file dialog set up in Italian and returns the chosen path. Both public choosers go
 * through scegli, which first passes the proposed folder to the registered check, then dresses the
 * dialog with InItaliano and runs it. The check is the only state kept, one for the whole process,
 * and registering another replaces it.
 */
#include "platform/vb/DialogoFile.h"

#include "platform/vb/Formato.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>

namespace vb {

namespace {

// The list's type of a folder and its dates, the columns Qt's dialog fills in English and in
// the system's locale.
class ElencoInItaliano : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    // Only the displayed text of two columns changes; other roles, and the type of anything that
    // is not a folder, come from the source model. The index belongs to the proxy, so it is mapped
    // before the file model is asked.
    QVariant data(const QModelIndex& indice, int ruolo) const override {
        const auto* file = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (file && ruolo == Qt::DisplayRole) {
            const QModelIndex origine = mapToSource(indice);
            if (indice.column() == 2 && file->isDir(origine)) return QStringLiteral("Cartella");
            if (indice.column() == 3)
                return Format(file->lastModified(origine), QStringLiteral("dd/mm/yyyy hh:nn"));
        }
        return QIdentityProxyModel::data(indice, ruolo);
    }
};

// A static inside a function is built at first use, so a library may register its check while it
// loads, whatever the initialisation order.
ControlloCartella& controllo() {
    static ControlloCartella c;
    return c;
}

QString scegli(QWidget* genitore, const QString& titolo, const QString& iniziale, const QString& filtro,
               bool salva) {
    QFileDialog dialogo(genitore, titolo, CartellaDelDialogo(genitore, iniziale), filtro);
    dialogo.setAcceptMode(salva ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialogo.setFileMode(salva ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    InItaliano(dialogo);
    if (dialogo.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty text, the same as a cancel, if the list is empty.
    return dialogo.selectedFiles().value(0);
}

}  // namespace

QString CartellaDelDialogo(QWidget* genitore, const QString& proposta) {
    return controllo() ? controllo()(genitore, proposta) : proposta;
}

void RegistraControlloCartella(ControlloCartella c) {
    controllo() = std::move(c);
}

void InItaliano(QFileDialog& dialogo) {
    // Set before the proxy model, which only Qt's own widget dialog can use. The model is a child
    // of the dialog and is deleted with it.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setLocale(QLocale(QLocale::Italian, QLocale::Italy));
    dialogo.setProxyModel(new ElencoInItaliano(&dialogo));
}

QString ScegliFileDaAprire(QWidget* genitore, const QString& titolo, const QString& cartella,
                           const QString& filtro) {
    return scegli(genitore, titolo, cartella, filtro, false);
}

QString ScegliFileDaSalvare(QWidget* genitore, const QString& titolo, const QString& proposta,
                            const QString& filtro) {
    return scegli(genitore, titolo, proposta, filtro, true);
}

}  // namespace vb
