#pragma once
// "Elenco macro": the macros of the year archive in line; choosing one opens its rendered
// table (ProspettoRtf) as a document in the word processor. The working file
// "Macro" + the macro's code (letters and digits) + ".rtf" is made anew, exclusively, in
// the private temporary folder.
#include "formframe/qdExplorerBar.h"

#include <QWidget>

class QTableView;

class frmElencoMacro : public QWidget, public qdExplorerBarEventi {
    Q_OBJECT
  public:
    explicit frmElencoMacro(QWidget* genitore = nullptr);

    qdExplorerBar* qdExplorerBar1 = nullptr;
    QTableView* dbgElenco = nullptr;

    // The document of a macro's table; empty when the macro has none. The working file's
    // name for a code.
    static QByteArray Documento(long idMacro);
    static QString NomeFileLavoro(const QString& codice);
    // Writes the working file of the code and opens it; false with the message in errore.
    static bool ApriTabella(const QString& codice, const QByteArray& documento, QString* errore);

    void InizializzaForm(QString& cDatabase, int& nInput) override;
    void SelezioneValidate(long IDRecord, bool& Annulla, long Operazione) override;
    void ElencoSeleziona(bool& lCancelUnload, QString& cEsegueMenu) override;
};
