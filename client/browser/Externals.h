#pragma once
// window.external of the client's pages: msgDlg, WinMove and getsysinfo. Pages reach it
// through TLumWebBrowser::setExternal; none of the methods shows a message box of its own.
#include "DataPacket.h"

#include <QObject>
#include <QString>

#include <functional>

namespace folioman::client {

class IClientData;

// The facts of the logged-on user that the status page shows.
struct TSysUser
{
    QString account;
    QString oper;
};

class TExternal : public QObject
{
    Q_OBJECT
public:
    explicit TExternal(IClientData *data, QObject *parent = nullptr);

    // Who is logged on; set by the client data module from its current user.
    std::function<TSysUser()> currentUser;
    // The client's working-set size in bytes; the default reads this process's resident size.
    std::function<qint64()> ownMemory;

    // Accepts the two texts and does nothing.
    Q_INVOKABLE int msgDlg(const QString &Context, const QString &DlgType);
    // Lets the page drag the client's window while the left button is down.
    Q_INVOKABLE void WinMove();
    // The status page's HTML fragment: the user, date, time, memory and the number of formally
    // archived records per category. Throws folioman::Error when a query fails.
    Q_INVOKABLE QString getsysinfo();

    // The statement that counts the archived records of every category ("" without categories).
    static QString countStatement(const folioman::data::DataPacket &categories);

private:
    IClientData *m_data;
};

// The resident size of this process in bytes (0 when it cannot be read).
qint64 ResidentMemoryBytes();

} // namespace folioman::client
