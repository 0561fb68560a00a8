#pragma once
// CWinInetConnection: the state of the computer's internet connection, a class of the
// updater library that nothing in the program calls. Refresh reads the state from the
// system's network information and its proxy settings; there is no dial-up service here, so
// IsRasInstalled stays false and Dial, Autodial, HangUp, GoOnline, SetGlobalOnline and
// SetGlobalOffline answer false without raising. An error of an operation is on the object:
// number 0x800403E8 plus the system's code, source "CWinInetConnection." and the
// operation's name, description "Win32API Error: " (codes up to 12000) or
// "WinInet API Error: " followed by the code, a blank and the system's text.
#include "platform/com/Oggetto.h"

#include <QString>

class QWidget;

class CWinInetConnection : public com::Oggetto {
  public:
    static constexpr long kPrimoErrore = 0x800403E8L;

    QString ClassId() const override { return QStringLiteral("QDUpdate2.CWinInetConnection"); }

    bool SetGlobalOnline();
    bool SetGlobalOffline();
    bool GoOnline(const QString& strURL, QWidget* hwndParentWindow);
    bool HangUp();
    bool Dial(QWidget* hwndParentWindow, const QString& strConnectionName, long lOption,
              bool bShowOfflineButton);
    void AutodialHangup();
    bool Autodial(QWidget* hwndParentWindow, long lOption, bool bFailIfSecurityCheck);
    void Refresh();

    bool IsConnected() const { return connesso_; }
    QString ConnectionName() const { return nome_; }
    bool IsConnectionConfigured() const { return configurata_; }
    bool IsOffline() const { return offline_; }
    bool IsRasInstalled() const { return false; }
    bool UseProxy() const { return proxy_; }
    bool UseLAN() const { return lan_; }
    bool UseModem() const { return modem_; }

    // The system's cause of an error number, as os::DescrizioneErroreSistema says it (empty when
    // it has none).
    static QString GetWinApiDesc(long lErrNumber);
    // The error an operation reports for a system code; a code below 1 is no error.
    static com::ErroreOggetto ProcessError(const QString& operazione, long codice);

  private:
    bool connesso_ = false, configurata_ = false, offline_ = false, proxy_ = false, lan_ = false,
         modem_ = false;
    QString nome_;
};
