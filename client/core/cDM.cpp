#include "cDM.h"

#include "ClientGlobals.h"
#include "CommonRoutines.h"
#include "Error.h"
#include "Label.h"
#include "PNGButton.h"
#include "PacketCodec.h"
#include "Paths.h"
#include "PrinterForm.h"
#include "SqlText.h"
#include "WaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QJSEngine>
#include <QMenu>

namespace folioman::client {
using namespace folioman::kit;

TcDM *cDM = nullptr;

using folioman::Error;
using folioman::data::DataPacket;
using folioman::data::Delta;
using folioman::data::TClientDataSet;

namespace {

const QString NotConnected = QStringLiteral("未连接主机,无指定帐套!");

struct ControlClass
{
    const QMetaObject *meta;
    ControlFactory factory;
};

QHash<QString, ControlClass> &controlClasses()
{
    static QHash<QString, ControlClass> classes;
    return classes;
}

// The kit's own control classes that record forms place; the data-aware editors register
// themselves where they are built.
void registerBuiltInClasses()
{
    RegisterControlClass(QStringLiteral("TLabel"), &TLabel::staticMetaObject,
                         [](QWidget *parent) { return new TLabel(parent); });
    RegisterControlClass(QStringLiteral("TPNGButton"), &TPNGButton::staticMetaObject,
                         [](QWidget *parent) { return new TPNGButton(parent); });
}

} // namespace

TcDM::TcDM(QObject *parent)
    : QObject(parent), DCOMCon(QStringLiteral("vaultkeeper.DM"))
{
    // The server's first start creates the database before it answers.
    DCOMCon.setActivationTimeout(60000);
    InitClientResources();
    registerBuiltInClasses();

    Globals().ExtFilter = QStringLiteral(".gif.jpg.pdf.doc.bat.txt.tif.png.mp4.mp3.DWG.DWS.DWT.DXF").toLower();

    QDir().mkpath(folioman::win::statePath(QStringLiteral("template")));
    QDir().mkpath(folioman::win::statePath(QStringLiteral("downfile")));

    // Paper forms the report templates name; without a printer there is nothing to add to.
    try {
        SetPrinterForm(QStringLiteral("21*14"), 2100, 1400);
        SetPrinterForm(QStringLiteral("21*28"), 2100, 2800);
        SetPrinterForm(QStringLiteral("21*9.3"), 2100, 930);
    } catch (const Error &) {
    }

    for (const char *name : {"file", "folder", "photo", "video", "personal", "draft"})
        FileIcons.append(QImage(QStringLiteral(":/Skin/%1.png").arg(QLatin1String(name))));

    m_script = std::make_unique<QJSEngine>();
    createGridMenu();
}

TcDM::~TcDM()
{
    delete GridMenu;
    DCOMCon.close();
    if (cDM == this)
        cDM = nullptr;
}

void TcDM::OpenConnection()
{
    if (!DCOMCon.isOpen())
        DCOMCon.open();
}

void TcDM::requireSob() const
{
    if (Globals().CurrentSob.isEmpty())
        throw Error(NotConnected);
}

QByteArray TcDM::queryBytes(const QString &SQL)
{
    requireSob();
    try {
        OpenConnection();
        return DCOMCon.callRaw(QStringLiteral("QuerySQL"), {Globals().CurrentSob, SQL});
    } catch (const Error &e) {
        throw Error(e.text());
    }
}

void TcDM::QueryData(const QString &SQL, DataPacket &Data)
{
    folioman::kit::WaitCursor cursor; // for the length of one remote call
    // The packet is decoded straight from the reply's bytes, without a CBOR tree.
    Data = folioman::data::packetFromBytes(queryBytes(SQL));
}

QStringList TcDM::AttachList(const QString &Folder)
{
    requireSob();
    folioman::kit::WaitCursor cursor;
    QString reply;
    try {
        OpenConnection();
        reply = DCOMCon.call(QStringLiteral("getAttachList"), {Globals().CurrentSob, Folder, Globals().ExtFilter})
                    .toString();
    } catch (const Error &e) {
        throw Error(e.text());
    }
    QStringList names;
    folioman::kit::SplitQuoted(reply, QStringLiteral(","), QString(), names);
    return names;
}

void TcDM::QueryData(const QString &SQL, TClientDataSet &Data)
{
    using folioman::data::FlatLoad;
    folioman::kit::WaitCursor cursor;
    requireSob();
    // Decoded into the dataset's flat rows: the answer is never held as a QVariant per value.
    // A big answer comes in parts, each decoded while the server reads the next.
    QList<folioman::data::FieldDef> fields;
    folioman::data::FlatRows rows;
    bool begun = false;
    const auto take = [&](const QByteArray &packet) {
        folioman::data::packetBytesToFlat(packet, fields, rows, begun ? FlatLoad::Append : FlatLoad::Replace);
        begun = true;
    };
    try {
        OpenConnection();
        const QByteArray last = DCOMCon.callParts(QStringLiteral("QuerySQL"), {Globals().CurrentSob, SQL}, take,
                                                  [&] { begun = false; });
        take(last);
    } catch (const Error &e) {
        throw Error(e.text());
    }
    Data.setData(std::move(fields), std::move(rows));
}

int TcDM::ApplyDelta(const QString &TableName, const Delta &Delta, const QString &KeyField)
{
    requireSob();
    return int(DCOMCon
                   .call(QStringLiteral("UpdateDelta"),
                         {Globals().CurrentSob, TableName, folioman::data::encodeDelta(Delta), KeyField})
                   .toInteger());
}

int TcDM::ApplyRow(const QString &TableName, const Delta &Delta, const QString &KeyField)
{
    try {
        return int(DCOMCon
                       .call(QStringLiteral("UpdateRow"),
                             {Globals().CurrentSob, TableName, folioman::data::encodeDelta(Delta), KeyField})
                       .toInteger());
    } catch (const Error &e) {
        throw Error(e.text());
    }
}

int TcDM::ExecCommand(const QString &SQL, int &ErrorCode)
{
    requireSob();
    try {
        return int(DCOMCon.call(QStringLiteral("ExecutSQL"), {Globals().CurrentSob, SQL}).toInteger());
    } catch (const Error &e) {
        m_lastError = e.text();
        QStringList parts;
        SplitQuoted(m_lastError, QStringLiteral(","), QStringLiteral("#"), parts);
        bool ok = false;
        const int code = parts.isEmpty() ? 0 : parts.first().trimmed().toInt(&ok);
        // A failure that is not the database's (lost connection, refused call) has no number.
        ErrorCode = ok ? code : -1;
        return 0;
    }
}

int TcDM::Login(const QString &callerId, const QString &account, const QString &password)
{
    QCborArray out;
    const int answer = int(DCOMCon.call(QStringLiteral("LOGIN"), {callerId, account, password}, &out)
                               .toInteger());
    if (!out.isEmpty())
        Globals().CurrentSob = out.at(0).toString();
    if (out.size() > 1 && out.at(1).isByteArray())
        VarToUserRec(out.at(1).toByteArray(), Globals().CurrentUser);
    return answer;
}

void TcDM::LoadSysValues()
{
    QCoreApplication::processEvents();
    TClientDataSet cds;
    QueryData(QStringLiteral("Select * from dbSysvalue  ORDER BY ini_desc "), cds);
    cds.addIndex(QStringLiteral("px"), QStringLiteral("ini_desc"));
    cds.setIndexName(QStringLiteral("px"));

    Globals().SystemName = QStringLiteral("典藏档案管理系统");
    Globals().ProviderName = QStringLiteral("档案管理软件开发组  技术支持与服务");
    Globals().CorpAbbr = QStringLiteral("典藏");

    auto take = [&cds](const QString &desc, QString &value) {
        if (cds.locate(QStringLiteral("ini_desc"), desc))
            value = cds.fieldByName(QStringLiteral("ini_value"))->asString();
    };
    take(QStringLiteral("系统名称"), Globals().SystemName);
    take(QStringLiteral("软件提供商"), Globals().ProviderName);
    take(QStringLiteral("企业名称"), Globals().CorpName);
    take(QStringLiteral("企业简称"), Globals().CorpAbbr);
    take(QStringLiteral("联系地址"), Globals().CorpAddr);
    take(QStringLiteral("联系电话"), Globals().CorpTele);
    take(QStringLiteral("全宗号"), Globals().FondsNo);
    if (cds.locate(QStringLiteral("ini_desc"), QStringLiteral("档案实体状态")))
        Globals().DefaultInStore = cds.fieldByName(QStringLiteral("ini_value"))->asString()
                         == QStringLiteral("默认入库");
}

QString TcDM::GetPickList(const QString &FieldName)
{
    TClientDataSet cds;
    QueryData(QStringLiteral(" SELECT cvalue FROM sdictionary   WHERE gfield=") + QuotedSql(FieldName)
                  + QStringLiteral(" limit 1 "),
              cds);
    if (cds.isEmpty())
        return QString();
    cds.first();
    return cds.fieldByName(QStringLiteral("cvalue"))->asString();
}

QWidget *TcDM::CreateControlByClassName(const QString &ClassName, QWidget *Owner, QWidget *Parent)
{
    // Layouts ask for classes in whatever case they were typed in ("TDBComboBoxEx").
    const auto it = controlClasses().constFind(ClassName.toLower());
    if (it == controlClasses().constEnd())
        throw Error(QStringLiteral("Class %1 not found").arg(ClassName));
    if (!it->meta->inherits(&QWidget::staticMetaObject))
        return nullptr;
    const int count = CountComponentsOfClass(Owner, it->meta);
    QObject *object = it->factory(Parent ? Parent : Owner);
    auto *control = qobject_cast<QWidget *>(object);
    if (!control) {
        delete object;
        return nullptr;
    }
    control->setObjectName(ClassName + QString::number(count));
    return control;
}

int CountComponentsOfClass(const QObject *Owner, const QMetaObject *Class)
{
    if (!Owner || !Class)
        return 0;
    int count = 0;
    const QList<QObject *> below = Owner->findChildren<QObject *>();
    for (const QObject *o : below)
        if (o->metaObject()->inherits(Class))
            ++count;
    return count;
}

void RegisterControlClass(const QString &name, const QMetaObject *meta, ControlFactory factory)
{
    controlClasses().insert(name.toLower(), ControlClass{meta, std::move(factory)});
}

void UnregisterControlClass(const QString &name)
{
    controlClasses().remove(name.toLower());
}

} // namespace folioman::client
