#pragma once
// The choice of what to restore from a package: what the package says of itself, and its
// items in a list with a check box each (all ticked at first); an item the data folder
// already holds says that the current version will be kept as ".BAK".
#include "maintenance/copie/ArchivioCompresso.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;

class frmElementiArchivio : public QDialog {
    Q_OBJECT
  public:
    frmElementiArchivio(const ArchivioCompresso::Descrizione& descrizione,
                        const QList<ArchivioCompresso::Elemento>& elementi, QWidget* parent = nullptr);

    // Copies the ticks into the items; false when none is ticked.
    bool Scelta(QList<ArchivioCompresso::Elemento>& elementi) const;

    // "già presente: la versione attuale sarà conservata come .BAK"
    static QString TestoPresente();

    QLabel* etcDescrizione = nullptr;
    QTreeWidget* lswElementi = nullptr;
    QPushButton* cmdRipristina = nullptr;
    QPushButton* cmdAnnulla = nullptr;

  private:
    void aggiornaPulsanti();
};
