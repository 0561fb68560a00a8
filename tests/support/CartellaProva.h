#pragma once
// A private temporary folder for one test, with the user's folders (settings, data,
// state, runtime) pointed inside it so that no test touches the real home.
#include <QString>
#include <QTemporaryDir>

class CartellaProva {
  public:
    CartellaProva();
    ~CartellaProva();
    // Absolute path of the folder, ending with "/".
    QString percorso() const;
    // Path of a file or folder inside it ("a/b.txt" -> "<root>/a/b.txt").
    QString file(const QString& relativo) const;
    // Writes a file (creating folders) and returns its path.
    QString scrivi(const QString& relativo, const QByteArray& contenuto) const;

  private:
    QTemporaryDir dir_;
    QByteArray vecchi_[5];
};
