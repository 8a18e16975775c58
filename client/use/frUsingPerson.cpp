#include "frUsingPerson.h"
#include "ui_frUsingPerson.h"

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
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_ui(std::make_unique<Ui::TfrUsingPerson>()),
      m_choose(std::move(choose))
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frUsingPerson"));
    HostFrame = lendPage;
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->packetRecords = 50;
    EditBox = m_ui->EditBox;
    DBGrid1 = m_ui->DBGrid1;
    btClose = m_ui->btClose;
    btApp = m_ui->btApp;
    btDel = m_ui->btDel;
    TransPnl1 = m_ui->TransPnl1;
    Box1 = m_ui->Box1;
    DBEdit1 = m_ui->DBEdit1;
    DBEdit2 = m_ui->DBEdit2;
    DBEdit3 = m_ui->DBEdit3;
    DBEdit4 = m_ui->DBEdit4;
    DBEdit5 = m_ui->DBEdit5;
    btSubmit = m_ui->btSubmit;
    btNew = m_ui->btNew;
    btBack = m_ui->btBack;
    Label0 = m_ui->Label0;

    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrUsingPerson::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrUsingPerson::EditBoxButtonClick);
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSet(CDS);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { DBGrid1DblClick(index.row(), index.column()); });
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (CDS->active() && cDM)
            cDM->SaveGridLayout(DBGrid1, QStringLiteral("UsingPerson"));
    });
    connect(btClose, &TPNGButton::clicked, this, &TfrUsingPerson::btCloseClick);
    connect(btApp, &TPNGButton::clicked, this, &TfrUsingPerson::btAppClick);
    connect(btDel, &TPNGButton::clicked, this, &TfrUsingPerson::btDelClick);

    Box1->setAutoFillBackground(true);
    QPalette pal = Box1->palette();
    pal.setColor(QPalette::Window, toQColor(clCream));
    Box1->setPalette(pal);
    for (int i = 0; i < 5; ++i)
        connect(edits(i), &QLineEdit::textEdited, this, &TfrUsingPerson::DBEdit1Change);
    connect(btSubmit, &TPNGButton::clicked, this, &TfrUsingPerson::btSubmitClick);
    connect(btNew, &TPNGButton::clicked, this, &TfrUsingPerson::btNewClick);
    connect(btBack, &TPNGButton::clicked, this, &TfrUsingPerson::btBackClick);
    bindDrag(Box1);
}

TfrUsingPerson::~TfrUsingPerson() = default;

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
