#pragma once
// cMRUFileList: a short list of recently used items, newest first, with menu captions, saved
// to and loaded from the key a cRegistry object points at ("MaxCount", "Count", "File1"...).
// Indexes run from 1 to MaxFileCount; outside that range, and for any item while the
// maximum is 0, a member sets error 9 on the object and answers an empty value.
#include "platform/com/IdClassi.h"
#include "platform/com/Oggetto.h"

#include <QString>
#include <QStringList>

namespace classlib {

class cRegistry;

class cMRUFileList : public com::Oggetto {
  public:
    static constexpr const char* kClassId = com::IdClassi::kcMRUFileList;
    QString ClassId() const override { return QString::fromLatin1(kClassId); }

    long MaxFileCount() const { return long(voci_.size()); }
    // Resizes the list keeping the newest items; below 1 (and different) sets error 9.
    void setMaxFileCount(long lMax);
    long FileCount() const { return conta_; }
    QString file(long iIndex);
    // The item is not empty (the disk is not consulted).
    bool FileExists(long iIndex);
    // "&" index ")  " and the item; a long path is shortened to "..." and its tail.
    QString MenuCaption(long iIndex);
    // Puts the item at the top; an item already there (compared without regard to case)
    // moves up and takes the new spelling.
    void AddFile(const QString& sfileName);
    // Takes the item out; the later ones move up.
    void RemoveFile(long iIndex);
    // Stores the list in the key of cR; false on any error.
    bool Save(cRegistry* cR);
    // Reads the list from the key of cR; true without change when the key is missing.
    bool Load(cRegistry* cR);

  private:
    bool indiceValido(long i);

    QStringList voci_;  // index 0 is item 1
    long conta_ = 0;
};

}  // namespace classlib
