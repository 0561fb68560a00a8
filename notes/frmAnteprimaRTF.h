#pragma once
// "Anteprima": an RTF text shown read-only in a modal window, closed by its "Chiudi" button
// (or Esc), with every cell of a table of two or more columns kept on one line. A cell whose
// text would wrap at its width (the \cellx edges, 15 twips a pixel) shows the longest start of
// its text that fits followed by " ...", in the text's own format (a bold cell stays bold up to
// its end). A table of one column (a register's row) wraps in its cell as the notes show it, so
// that nothing at the end of its lines is hidden. Nothing in the window can be selected.
//
// The document is read by the program's RTF reader (platform/rtf), and the cells are
// measured and shortened on the document itself, with the fonts the preview shows them in;
// there is no hidden measuring box. Text in no font of the document's own shows in the font the
// word processors give it (Times New Roman, or a face of its measures), so that a cell fits in
// the preview as it fits on the printed page.
#include <QByteArray>
#include <QDialog>
#include <QFont>
#include <QList>
#include <QString>

class QPushButton;
class QTextBrowser;
class QTextDocument;

// One shortened cell paragraph: where it starts in the shown document (0-based character
// position), its text before and after.
struct cTruncate {
    int PosizioneCella = 0;
    QString TestoCella;
    QString TestoAccorciato;
};

class frmAnteprimaRTF : public QDialog {
    Q_OBJECT
  public:
    explicit frmAnteprimaRTF(QWidget* genitore = nullptr);
    ~frmAnteprimaRTF() override;

    QTextBrowser* rtf = nullptr;
    QPushButton* cmdChiudi = nullptr;

    // Prepares the text, shows the window modally with the title and returns once closed.
    void Visualizza(const QByteArray& testo, const QString& titolo);
    // What Visualizza does before showing the window.
    void Prepara(const QByteArray& testo, const QString& titolo);
    // The cells shortened by the last Prepara, the last one first.
    const QList<cTruncate>& Accorciamenti() const { return accorciamenti_; }

    // The face of the text a document sets in no font of its own, at 12 points.
    static QFont CaratterePredefinito();

    // Shortens the cell paragraphs of the document's tables of two or more columns that do not fit
    // on one line of their cell; returns the records, the last cell first.
    static QList<cTruncate> AdattaCelleTabella(QTextDocument& documento);

  private:
    QTextDocument* documento_ = nullptr;
    QList<cTruncate> accorciamenti_;
};
