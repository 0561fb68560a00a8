#pragma once
// The help window: the topic pages of one help folder in a browser, with the contents,
// the index and the full-text search beside them. Only pages inside the help folder are
// shown; web and mail links open in the desktop's programs. Esc closes it.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

// One topic page of a help folder as the viewer's lists know it.
struct HTMLHelpPagina {
    QString file;              // name relative to the help folder ("ApriAzienda.HTM")
    QString titolo;            // its <title>, or the name
    QStringList parole;        // <meta name="keywords">, split at ";" and ","
    QStringList collegamenti;  // <meta name="alink"> names
    long contesto = 0;         // <meta name="context-id">
    QString testo;             // the text without tags, for the search
};

class HTMLHelpViewer : public QWidget {
    Q_OBJECT
  public:
    explicit HTMLHelpViewer(QWidget* proprietario = nullptr);

    // The help folder (absolute, ending with "/"); reads its pages again when it changes.
    void ImpostaCartella(const QString& cartella);
    QString Cartella() const { return cartella_; }
    const QList<HTMLHelpPagina>& Pagine() const { return pagine_; }

    // Shows a page of the folder by its file name (already checked); false when missing.
    bool MostraArgomento(const QString& file, const QString& ancora = QString());
    // Shows a text of ours (a "not found" notice) in place of a page.
    void MostraTesto(const QString& titolo, const QString& testo);
    void MostraSommario();
    void MostraIndice(const QString& parola = QString());
    void MostraRicerca(const QString& testo = QString());

    // The file shown now ("" when a text of ours is shown).
    QString ArgomentoCorrente() const { return corrente_; }
    QTextBrowser* Browser() const { return browser_; }

    // The name, as it is on disk, of a relative path inside a folder, matched without regard
    // to case component by component; "" when there is none.
    static QString TrovaFile(const QString& cartella, const QString& relativo);

    // The pages whose search text holds every word of the query (case-insensitive).
    QList<int> Cerca(const QString& testo) const;

  private:
    void leggiPagine();
    void riempiElenchi();
    void collegamento(const QUrl& url);

    QString cartella_;
    QList<HTMLHelpPagina> pagine_;
    QString corrente_;
    QTabWidget* schede_;
    QTreeWidget* sommario_;
    QLineEdit* filtroIndice_;
    QListWidget* indice_;
    QLineEdit* testoRicerca_;
    QListWidget* risultati_;
    QTextBrowser* browser_;
};
