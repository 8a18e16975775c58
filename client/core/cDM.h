#pragma once
// The client data module: the client's only road to the database. It holds the connection to
// the server's remote data module (ProgID vaultkeeper.DM), wraps the remote calls every frame
// uses, reads the system values after the logon and keeps the program-wide resources (file
// icons, script engine, grid menu, the control classes record forms create by name).
#include "ClientDataSet.h"
#include "DataPacket.h"
#include "Delta.h"
#include "RpcConnection.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QJSEngine;
class QMenu;
class QWidget;

namespace folioman::kit { class TGridActions; }

class TColumnEh; class TDBGridEh;

namespace folioman::client {

class TcDM : public QObject
{
    Q_OBJECT
public:
    explicit TcDM(QObject *parent = nullptr);
    ~TcDM() override;

    // Closed until the logon opens it; QueryData reopens it when it finds it closed.
    folioman::com::RpcConnection DCOMCon;
    void OpenConnection();

    // One SELECT; its packet lands in Data (or in the dataset). Raises "未连接主机,无指定帐套!"
    // before the logon and the server's text on failure; the wait cursor shows meanwhile.
    void QueryData(const QString &SQL, folioman::data::DataPacket &Data);
    void QueryData(const QString &SQL, folioman::data::TClientDataSet &Data);
    // A client dataset's change log; answers the number of changes the server could not apply.
    // Failures pass unchanged.
    int ApplyDelta(const QString &TableName, const folioman::data::Delta &Delta,
                   const QString &KeyField);
    // A one-record change log: the new row_id after an insert, 0 after a done update or delete,
    // negative when nothing was done. Failures are raised with the server's text.
    int ApplyRow(const QString &TableName, const folioman::data::Delta &Delta,
                 const QString &KeyField);
    // One or more statements; answers the rows affected. A failure answers 0 and sets
    // ErrorCode to the number that begins the server's text (1062 for a duplicate key), -1 when
    // the text begins with no number; LastError() keeps the text for the caller's toast.
    int ExecCommand(const QString &SQL, int &ErrorCode);
    QString LastError() const { return m_lastError; }

    // LOGIN with the account and password; on success CurrentSob and CurrentUser are set and
    // the answer is the server's (1). A refused logon fails with the server's text.
    int Login(const QString &callerId, const QString &account, const QString &password);

    // The attached files of one record folder (a full path inside the attachment root), as the
    // server lists them through the extension filter, in the server's order. A name holding a
    // comma or a quote arrives whole. Raises the server's text on failure.
    QStringList AttachList(const QString &Folder);

    // The system values of dbSysvalue into SystemName, ProviderName, CorpName ...
    void LoadSysValues();

    // The pick list of a field from sdictionary ("" when none).
    QString GetPickList(const QString &FieldName);

    // A control of a registered class, owned by Owner and shown in Parent, named after its class
    // and the number of controls of that class Owner already holds (TLabel0, TLabel1 ...).
    // An unregistered name raises "Class <name> not found"; a registered class that is not a
    // control answers nullptr.
    QWidget *CreateControlByClassName(const QString &ClassName, QWidget *Owner, QWidget *Parent);

    // Grid routines of every list frame. LoadGridLayout rebuilds the grid's columns from the
    // layout rows of Key in dbugridinterface; SaveGridLayout writes the columns' positions and
    // widths back; CopyGridRows answers a new dataset (the caller's) with the selected rows, or
    // all rows when none is selected; SortByColumn sorts the column's dataset by its field.
    void LoadGridLayout(TDBGridEh *Grid, const QString &Key);
    void SaveGridLayout(TDBGridEh *Grid, const QString &Key);
    folioman::data::TClientDataSet *CopyGridRows(TDBGridEh *Grid);
    bool SortByColumn(TColumnEh *Column);

    // The grid actions and the column menu of every laid-out grid.
    folioman::kit::TGridActions *ActionList1 = nullptr;
    QAction *atDeleteDB = nullptr;
    QMenu *GridMenu = nullptr;

    // Images of the file kinds: 0 file, 1 folder, 2 photo, 3 video, 4 personal, 5 draft; a
    // missing picture leaves a null image in its slot.
    QList<QImage> FileIcons;
    // Runs the archive-number formulas.
    QJSEngine *ScriptEngine() const { return m_script.get(); }
    // The object embedded web pages reach as window.external (set by the browser host).
    QObject *ExternalObject = nullptr;

signals:
    // The search fields of table were saved: every list and search frame that shows the table
    // searches the new fields from now on, whichever frame's settings page saved them.
    void searchFieldsChanged(const QString &table, const QString &fields, const QString &captions);

public:
private:
    // QuerySQL's reply as it came, for the two QueryData.
    QByteArray queryBytes(const QString &SQL);
    void requireSob() const;
    void createGridMenu();

    std::unique_ptr<QJSEngine> m_script;
    QString m_lastError;
};

// The one data module of the run, created by the program body before the logon.
extern TcDM *cDM;

// The number of controls below Owner that are instances of Class or of a class derived from
// it (0 when Class is nullptr).
int CountComponentsOfClass(const QObject *Owner, const QMetaObject *Class);

// Control classes that record forms create by name. A factory makes an instance with the given
// parent; meta is the class's meta-object, used for counting. Names are matched without regard
// to case; registering a name again replaces it.
using ControlFactory = std::function<QObject *(QWidget *parent)>;
void RegisterControlClass(const QString &name, const QMetaObject *meta, ControlFactory factory);
void UnregisterControlClass(const QString &name);

} // namespace folioman::client
