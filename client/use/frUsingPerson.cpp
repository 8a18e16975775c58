#include "frUsingPerson.h"

#include "Box.h"
#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "Colors.h"
#include "DBGridEh.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "TransPnl.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::TClientDataSet;

namespace {
const QString Table = QStringLiteral("dbusingperson");
const QString Key = QStringLiteral("row_id");
const char *const Fields[] = {"LendUser", "Sex", "WorkUnits", "PhoneNo", "Address"};
const char *const Captions[] = {"利用人：", "性别：", "工作单位：", "电话：", "地址："};

TPNGButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *b = new TPNGButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setToolTip(hint);
    b->resize(caption.isEmpty() ? 24 : 90, 24);
    return b;
}
} // namespace

TfrUsingPerson *TfrUsingPerson::CreateIn(QWidget *lendPage, QWidget *parent, ChooseCallback choose)
{
    auto *chooser = new TfrUsingPerson(lendPage, parent, std::move(choose));
    if (cDM)
        cDM->LoadGridLayout(chooser->DBGrid1, QStringLiteral("UsingPerson"));
    chooser->show();
    QCoreApplication::processEvents();
    if (chooser->EditBox->isVisible())
        chooser->EditBox->setFocus();
    return chooser;
}

TfrUsingPerson::TfrUsingPerson(QWidget *lendPage, QWidget *parent, ChooseCallback choose)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_choose(std::move(choose))
{
    setObjectName(QStringLiteral("frUsingPerson"));
    HostFrame = lendPage;
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->packetRecords = 50;

    EditBox = new TButtonEdit(this);
    EditBox->setObjectName(QStringLiteral("EditBox"));
    EditBox->setHint(QStringLiteral("利用人姓名、单位、编号"));
    EditBox->setGeometry(5, 40, 240, 26);
    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrUsingPerson::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrUsingPerson::EditBoxButtonClick);

    DBGrid1 = new TDBGridEh(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSet(CDS);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { DBGrid1DblClick(index.row(), index.column()); });
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && cDM)
            cDM->SaveGridLayout(DBGrid1, QStringLiteral("UsingPerson"));
    });

    btClose = makeButton(this, "btClose", {}, QStringLiteral("关闭此页"));
    btClose->setCaption(QStringLiteral("×"));
    btApp = makeButton(this, "btApp", QStringLiteral("增加"), QStringLiteral("增加利用人"));
    btDel = makeButton(this, "btDel", QStringLiteral("删除"), QStringLiteral("删除利用人"));
    connect(btClose, &TPNGButton::clicked, this, &TfrUsingPerson::btCloseClick);
    connect(btApp, &TPNGButton::clicked, this, &TfrUsingPerson::btAppClick);
    connect(btDel, &TPNGButton::clicked, this, &TfrUsingPerson::btDelClick);

    // The veil swallows clicks while the entry box is open.
    TransPnl1 = new TTransPnl(this);
    TransPnl1->setObjectName(QStringLiteral("TransPnl1"));
    TransPnl1->hide();

    Box1 = new TBox(this);
    Box1->setObjectName(QStringLiteral("Box1"));
    Box1->setBorderColor(0xFFC03E);
    Box1->setAutoFillBackground(true);
    QPalette pal = Box1->palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    Box1->setPalette(pal);
    auto *grid = new QGridLayout(Box1);
    grid->setContentsMargins(12, 30, 12, 12);
    QLineEdit **targets[] = {&DBEdit1, &DBEdit2, &DBEdit3, &DBEdit4, &DBEdit5};
    for (int i = 0; i < 5; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(Captions[i]), Box1), i, 0);
        auto *e = new QLineEdit(Box1);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(i + 1));
        connect(e, &QLineEdit::textEdited, this, &TfrUsingPerson::DBEdit1Change);
        grid->addWidget(e, i, 1, 1, 2);
        *targets[i] = e;
    }
    btSubmit = makeButton(Box1, "btSubmit", QStringLiteral("保存"), {});
    btNew = makeButton(Box1, "btNew", QStringLiteral("新增"), {});
    btNew->setEnabled(false);
    Label0 = new QLabel(Box1);
    Label0->setObjectName(QStringLiteral("Label0"));
    Label0->hide();
    grid->addWidget(Label0, 5, 0);
    grid->addWidget(btSubmit, 5, 1);
    grid->addWidget(btNew, 5, 2);
    btBack = makeButton(Box1, "btBack", {}, QStringLiteral("关闭此页"));
    btBack->setCaption(QStringLiteral("×"));
    connect(btSubmit, &TPNGButton::clicked, this, &TfrUsingPerson::btSubmitClick);
    connect(btNew, &TPNGButton::clicked, this, &TfrUsingPerson::btNewClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrUsingPerson::btBackClick);
    Box1->hide();
    bindDrag(Box1);
}

QLineEdit *TfrUsingPerson::edits(int i) const
{
    QLineEdit *const all[] = {DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5};
    return all[i];
}

void TfrUsingPerson::resizeEvent(QResizeEvent *event)
{
    TfrBase::resizeEvent(event);
    const QRect r = rect();
    btClose->move(r.width() - btClose->width() - 1, -2);
    EditBox->setGeometry(5, 40, qMax(60, r.width() - 10), 26);
    const QRect gridRect = r.adjusted(5, 80, -5, -80);
    DBGrid1->setGeometry(gridRect);
    btApp->move(gridRect.left(), gridRect.bottom() + 15);
    btDel->move(gridRect.left() + btApp->width() + 10, gridRect.bottom() + 15);
    TransPnl1->setGeometry(r);
    const int h = qMax(Box1->sizeHint().height(), 220);
    Box1->setGeometry(20, (r.height() - h) / 2, qMax(100, r.width() - 40), h);
    btBack->move(Box1->width() - btBack->width() - 5, 5);
}

void TfrUsingPerson::focusSearch()
{
    if (EditBox->isVisible())
        EditBox->setFocus();
}

void TfrUsingPerson::EditBoxButtonClick()
{
    if (!cDM)
        return;
    const QString sql = QStringLiteral(" SELECT *  FROM  dbusingperson    WHERE LendUser like ")
        + QuotedSql(QLatin1Char('%') + EditBox->text() + QLatin1Char('%'));
    cDM->QueryData(sql, *CDS);
    if (DBGrid1->isVisible())
        DBGrid1->setFocus();
}

void TfrUsingPerson::DBGrid1DblClick(int row, int column)
{
    // Only a data cell chooses: the title row and the indicator give no index.
    if (row < 0 || column < 0 || CDS->isEmpty())
        return;
    CDS->setRecNo(row + 1);
    if (m_choose)
        m_choose(CDS->fieldByName(QStringLiteral("LendUser"))->asString(),
                 CDS->fieldByName(QStringLiteral("WorkUnits"))->asString());
    if (HostFrame)
        folioman::win::PostMessage(HostFrame, WM_KILLFRAME, reinterpret_cast<qintptr>(this));
}

void TfrUsingPerson::openStructure()
{
    if (!CDS->active() && cDM)
        cDM->QueryData(QStringLiteral(" SELECT *  FROM  dbusingperson     LIMIT 0 "), *CDS);
}

void TfrUsingPerson::appendBorrower()
{
    CDS->append();
    for (int i = 0; i < 5; ++i)
        edits(i)->clear();
}

void TfrUsingPerson::btAppClick()
{
    CloseTips();
    TransPnl1->show();
    TransPnl1->raise();
    Box1->show();
    Box1->raise();
    openStructure();
    appendBorrower();
    Label0->hide();
    btSubmit->setEnabled(true);
    DBEdit1->setFocus();
}

void TfrUsingPerson::DBEdit1Change()
{
    Label0->hide();
    btSubmit->setEnabled(true);
}

bool TfrUsingPerson::sendChanges()
{
    if (CDS->changeCount() == 0)
        return false;
    // Refused rows keep the change log, so the next save sends the same change again.
    if (cDM->ApplyDelta(Table, CDS->delta(), Key) != 0)
        return false;
    CDS->mergeChangeLog();
    return true;
}

void TfrUsingPerson::btSubmitClick()
{
    const std::pair<QLineEdit *, const char *> required[] = {
        {DBEdit1, "请填写利用人!"}, {DBEdit2, "请填写性别!"}, {DBEdit3, "请填写工作单位!"}};
    for (const auto &[edit, text] : required)
        if (edit->text().trimmed().isEmpty()) {
            edit->setFocus();
            ShowTips(QString::fromUtf8(text), 500);
            return;
        }
    if (CDS->state() == folioman::data::DataSetState::Browse)
        CDS->edit();
    for (int i = 0; i < 5; ++i)
        CDS->fieldByName(QString::fromLatin1(Fields[i]))->setAsString(edits(i)->text());
    CDS->post();
    if (sendChanges())
        ShowTips(QStringLiteral("已保存！"), 2500);
    Label0->show();
    btNew->setEnabled(true);
    btSubmit->setEnabled(false);
}

void TfrUsingPerson::btNewClick()
{
    appendBorrower();
    btNew->setEnabled(false);
}

void TfrUsingPerson::btDelClick()
{
    CloseTips();
    if (!CDS->active() || CDS->isEmpty() || !fmMain)
        return;
    const QString name = CDS->fieldByName(QStringLiteral("LendUser"))->asString();
    QPointer<TfrUsingPerson> self(this);
    fmMain->ShowConfirm(QStringLiteral("要删除[") + name + QStringLiteral("]吗"), [self](TPNGButton *pressed) {
        if (!self || !pressed || pressed->Tag != 1)
            return;
        self->CDS->deleteRecord();
        if (self->sendChanges())
            ShowTips(QStringLiteral("已删除!"), 2500);
    });
}

void TfrUsingPerson::btBackClick()
{
    CDS->cancel();
    CDS->cancelUpdates();
    folioman::win::PostMessage(this, WM_KILLFRAME, reinterpret_cast<qintptr>(this));
}

void TfrUsingPerson::btCloseClick()
{
    if (HostFrame)
        folioman::win::PostMessage(HostFrame, WM_KILLFRAME, reinterpret_cast<qintptr>(this));
}

void TfrUsingPerson::killFrame()
{
    CloseTips();
    Box1->hide();
    TransPnl1->hide();
}

bool TfrUsingPerson::event(QEvent *event)
{
    if (int(event->type()) == WM_KILLFRAME) {
        killFrame();
        return true;
    }
    return TfrBase::event(event);
}

} // namespace folioman::client
