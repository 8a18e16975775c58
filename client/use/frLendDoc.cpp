#include "frLendDoc.h"
#include "ui_frLendDoc.h"
#include "ui_frPrnConfirm.h"

#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "SqlText.h"
#include "CommonRoutines.h"
#include "DBEdit.h"
#include "DBGridEh.h"
#include "DBcomboBoxEx.h"
#include "DataSource.h"
#include "Error.h"
#include "GridColumn.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "UseBasket.h"
#include "UseFrames.h"
#include "UseWidgets.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"
#include "frUsingPerson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QFocusEvent>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::DataSetState;
using folioman::data::TClientDataSet;

namespace {
const QString Details = QStringLiteral("dbusingdetail");
const QString Key = QStringLiteral("row_id");

QString reportString(const QString &text)
{
    return FieldToReportLiteral(folioman::data::FieldType::String, text, text);
}
} // namespace

// ---- lending page --------------------------------------------------------------------------

TfrLendDoc *TfrLendDoc::CreateIn(TUseContainer *container, QWidget *parent)
{
    auto *page = new TfrLendDoc(parent);
    page->HostFrame = container;
    page->LoadBasket();
    page->show();
    if (page->DBEdit1->isVisible()) {
        page->DBEdit1->setFocus();
        page->DBEdit1->end(false);
    }
    return page;
}

TfrLendDoc::TfrLendDoc(QWidget *parent)
    : TUseBasketPage(parent, 500), cdReg(new TClientDataSet(this)), dsReg(new TDataSource(this)),
      m_ui(std::make_unique<Ui::TfrLendDoc>())
{
    cdReg->setObjectName(QStringLiteral("cdReg"));
    dsReg->setDataSet(cdReg);
    connect(dsReg, &TDataSource::stateChanged, this, &TfrLendDoc::dsRegStateChange);

    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frLendDoc"));
    Label0 = m_ui->Label0;
    Panel2 = m_ui->Panel2;
    DBEdit1 = m_ui->DBEdit1;
    DBEdit2 = m_ui->DBEdit2;
    DBEdit3 = m_ui->DBEdit3;
    DBEdit4 = m_ui->DBEdit4;
    DBComboBox1 = m_ui->DBComboBox1;
    btFind = m_ui->btFind;
    btSave = m_ui->btSave;
    PNGButton1 = m_ui->PNGButton1;
    PNGButton2 = m_ui->PNGButton2;
    Label4 = m_ui->Label4;
    Panel3 = m_ui->Panel3;
    bindBasket(m_ui->DBGrid1, m_ui->Label1, m_ui->Panel0, m_ui->TransPnl1, 0x4D4B3C);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setTitleHeight(20);

    FillBackground(Panel2, QColor(0xFF, 0xFB, 0xF0));
    const std::pair<TDBEdit *, const char *> fields[] = {
        {DBEdit1, "LendUser"}, {DBEdit2, "WorkUnits"}, {DBEdit3, "UsingDescr"}, {DBEdit4, "UsingSpan"}};
    for (const auto &[edit, field] : fields) {
        edit->setDataSource(dsReg);
        edit->setDataField(QString::fromLatin1(field));
    }
    DBComboBox1->setDataSource(dsReg);
    DBComboBox1->setDataField(QStringLiteral("UsingPurpose"));
    if (cDM)
        DBComboBox1->setItems(cDM->GetPickList(QStringLiteral("UsingPurpose")).split(QLatin1Char(';'), Qt::SkipEmptyParts));
    connect(btFind, &TPNGButton::clicked, this, &TfrLendDoc::btFindClick);
    connect(btSave, &TPNGButton::clicked, this, &TfrLendDoc::btSaveClick);
    connect(PNGButton1, &TPNGButton::clicked, this, &TfrLendDoc::PNGButton1Click);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrLendDoc::PNGButton2Click);
    // Leaving the reason goes back to the borrower.
    DBEdit3->installEventFilter(this);

    m_reload.setSingleShot(true);
    m_reload.setInterval(200);
    connect(&m_reload, &QTimer::timeout, this, &TfrLendDoc::LoadBasket);

    if (cDM)
        LoadRegistration();
}

TfrLendDoc::~TfrLendDoc() = default;

void TfrLendDoc::adjustColumn(TColumnEh *c)
{
    if (c->FieldName().compare(QLatin1String("UsingVerify"), Qt::CaseInsensitive) == 0) {
        c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")});
        c->setPickList({QStringLiteral("不通过"), QStringLiteral("待审"), QStringLiteral("通过")});
    }
}

void TfrLendDoc::resizeEvent(QResizeEvent *event)
{
    // The confirmation frame over all.
    Panel3->setGeometry(rect());
    TUseBasketPage::resizeEvent(event);
}

void TfrLendDoc::LoadRegistration()
{
    cDM->QueryData(PreparedRegistrationStatement(-1, Globals().CurrentUser.account), *cdReg);
    RegRowId = cdReg->isEmpty() ? 0 : cdReg->fieldByName(Key)->asInteger();
    // A new registration is a record being inserted from the start: the first keystroke in an
    // edit must not make the record the edits show, which would clear what was typed.
    if (cdReg->isEmpty())
        cdReg->append();
}

void TfrLendDoc::LoadBasket()
{
    if (!cDM)
        return;
    cDM->QueryData(QStringLiteral(" SELECT * FROM dbusingdetail  WHERE regrowid=-1 AND status=0  AND  accid=")
                       + QuotedSql(Globals().CurrentUser.account),
                   *CDS);
    QCoreApplication::processEvents();
    PNGButton1->setEnabled(true);
    PNGButton2->setEnabled(true);
    CDSAfterOpen();
}

void TfrLendDoc::CDSAfterOpen()
{
    const int rows = CDS->recordCount();
    DBGrid1->setVisible(rows > 0);
    DBGrid1->setVerticalScrollBarPolicy(rows > 6 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    Label1->setVisible(rows == 0);
    HasRows = rows > 0;
    if (rows > 0)
        Panel2->show();
}

void TfrLendDoc::dsRegStateChange()
{
    const DataSetState s = cdReg->state();
    btSave->setVisible(s == DataSetState::Edit || s == DataSetState::Insert);
}

void TfrLendDoc::btSaveClick()
{
    RegRowId = SavePreparedRegistration(*cDM, *cdReg, -1);
}

bool TfrLendDoc::basketStillLendable()
{
    const QStringList gone = UnavailableBasketRecords(*cDM, Globals().CurrentUser.account);
    if (gone.isEmpty())
        return true;
    ShowTips(QStringLiteral("以下档案已借出或已不在库，不能借出：") + gone.join(QStringLiteral("、"))
                 + QStringLiteral("。请移去后再借出!"),
             2500);
    return false;
}

void TfrLendDoc::startUse(int usingType)
{
    if (!CDS->active() || CDS->isEmpty())
        return;
    if (cdReg->state() == DataSetState::Edit || cdReg->state() == DataSetState::Insert)
        cdReg->post();
    auto text = [this](const char *field) {
        return cdReg->isEmpty() ? QString() : cdReg->fieldByName(QString::fromLatin1(field))->asString().trimmed();
    };
    if (text("LendUser").isEmpty()) {
        DBEdit1->setFocus();
        ShowTips(QStringLiteral("请填写利用人!"), 2500);
        return;
    }
    if (usingType == 1 && (cdReg->isEmpty() || cdReg->fieldByName(QStringLiteral("UsingSpan"))->asInteger() <= 0)) {
        DBEdit4->setFocus();
        ShowTips(QStringLiteral("请填写利用期限!"), 2500);
        return;
    }
    if (text("UsingPurpose").isEmpty()) {
        DBComboBox1->setFocus();
        ShowTips(QStringLiteral("请填写利用目的 !"), 2500);
        return;
    }
    cdReg->edit();
    cdReg->fieldByName(QStringLiteral("regDate"))->setAsDateTime(QDateTime::currentDateTime());
    cdReg->fieldByName(QStringLiteral("UsingType"))->setAsInteger(usingType);
    if (cdReg->state() == DataSetState::Edit || cdReg->state() == DataSetState::Insert)
        btSaveClick();
    if (RegRowId == 0) {
        ShowTips(QStringLiteral("请填写利用人资料"), 2500);
        return;
    }
    if (CDS->changeCount() > 0 && cDM->ApplyDelta(Details, CDS->delta(), Key) == 0)
        CDS->mergeChangeLog();
    // A record of the basket may have been lent from another basket since it was collected.
    if (usingType == 1 && !basketStillLendable())
        return;
    if (!SubFrame && fmMain) {
        QPointer<TfrLendDoc> self(this);
        fmMain->SelectPrintTemplate(QStringLiteral("利用查询"), [self](const QString &name, int rowId) {
            if (self)
                self->showConfirmation(name, rowId);
        });
        return;
    }
    Panel3->raise();
    Panel3->show();
}

void TfrLendDoc::showConfirmation(const QString &name, int rowId)
{
    if (SubFrame)
        return;
    TfrPrnConfirm *frame = nullptr;
    try {
        frame = TfrPrnConfirm::CreateIn(this, CDS, cdReg, Panel3);
    } catch (const folioman::Error &e) {
        // The report driver did not load: no frame, and the user reads why.
        ShowTips(e.text(), 2500);
        return;
    }
    SubFrame = frame;
    Panel3->raise();
    Panel3->show();
    frame->setGeometry(Panel3->rect());
    const QStringList variables = reportVariables();
    frame->ShowReport(rowId, name, &variables);
}

QStringList TfrLendDoc::reportVariables() const
{
    QStringList lines{QStringLiteral("ReportName=") + reportString(QStringLiteral("调卷单"))};
    if (cdReg->isEmpty())
        return lines;
    for (int i = 0; i + 1 < cdReg->fieldCount(); ++i) {
        const folioman::data::TField *f = cdReg->field(i);
        lines << QStringLiteral("p_") + f->fieldName() + QLatin1Char('=')
                     + FieldToReportLiteral(f->dataType(), f->value(), f->displayText());
    }
    return lines;
}

TfrPrnConfirm *TfrLendDoc::confirmFrame() const
{
    return qobject_cast<TfrPrnConfirm *>(SubFrame.data());
}

void TfrLendDoc::btDeleteClick()
{
    if (!CDS->active() || CDS->isEmpty() || !fmMain)
        return;
    const int row = CDS->fieldByName(Key)->asInteger();
    QPointer<TfrLendDoc> self(this);
    fmMain->ShowConfirm(QStringLiteral("要移去这一行吗?"), [self, row](TPNGButton *pressed) {
        if (!self || !pressed || pressed->Tag != 1)
            return;
        CloseTips();
        int code = 0;
        if (cDM->ExecCommand(QStringLiteral(" DELETE FROM dbusingdetail WHERE row_id=") + QString::number(row), code) <= 0)
            return;
        if (self->CDS->locate(Key, row))
            self->CDS->deleteRecord();
        self->CDS->mergeChangeLog();
        ShowTips(QStringLiteral("已移去！"), 400);
        self->HasRows = self->CDS->recordCount() > 0;
        Globals().RefreshPending = true;
        if (fmMain)
            fmMain->UpdateStatus(false);
    });
}

void TfrLendDoc::btFindClick()
{
    if (SubFrame)
        return;
    dropFocus();
    QPointer<TfrLendDoc> self(this);
    auto *chooser = TfrUsingPerson::CreateIn(this, Panel0, [self](const QString &name, const QString &unit) {
        if (!self)
            return;
        self->cdReg->edit();
        self->cdReg->fieldByName(QStringLiteral("LendUser"))->setAsString(name);
        self->cdReg->fieldByName(QStringLiteral("WorkUnits"))->setAsString(unit);
    });
    SubFrame = chooser;
    chooser->setGeometry(Panel0->rect());
    showChooser();
    chooser->focusSearch();
}

void TfrLendDoc::killFrame()
{
    Panel3->hide();
    TUseBasketPage::killFrame();
    if (!HasRows)
        Panel2->hide();
}

void TfrLendDoc::REFRESHDB()
{
    m_reload.start();
}

bool TfrLendDoc::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DBEdit3 && event->type() == QEvent::FocusOut
        && static_cast<QFocusEvent *>(event)->reason() == Qt::TabFocusReason)
        DBEdit1->setFocus();
    return TUseBasketPage::eventFilter(watched, event);
}

// ---- confirmation frame --------------------------------------------------------------------

TfrPrnConfirm *TfrPrnConfirm::CreateIn(TfrLendDoc *lendFrame, TClientDataSet *basket, TClientDataSet *registration,
                                       QWidget *parent)
{
    auto *frame = new TfrPrnConfirm(lendFrame, basket, registration, parent);
    frame->show();
    return frame;
}

TfrPrnConfirm::TfrPrnConfirm(TfrLendDoc *lendFrame, TClientDataSet *basket, TClientDataSet *registration,
                             QWidget *parent)
    : TfrPrintItem(lendFrame, basket, parent, OwnForm{}), m_ui(std::make_unique<Ui::TfrPrnConfirm>()),
      m_lend(lendFrame), m_basket(basket), m_registration(registration)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frPrnConfirm"));
    // The report frame's buttons under the names of this frame; its own exit gives way to
    // "3、返回" and "关闭".
    bindButtons(m_ui->btExit, m_ui->btPrint, m_ui->btOption, m_ui->btDesign, m_ui->btScaled);
    btConfirm = m_ui->PNGButton3;
    btReturn = m_ui->PNGButton1;
    btClose = m_ui->btClose;
    Label0 = m_ui->Label0;
    connect(btConfirm, &TPNGButton::clicked, this, &TfrPrnConfirm::PNGButton3Click);
    connect(btReturn, &TPNGButton::clicked, this, &TfrPrnConfirm::btCloseClick);
    connect(btClose, &TPNGButton::clicked, this, &TfrPrnConfirm::btCloseClick);

    RegRowId = registration->isEmpty() ? 0 : registration->fieldByName(QStringLiteral("row_id"))->asInteger();
    UsingType = registration->isEmpty() ? 1 : registration->fieldByName(QStringLiteral("UsingType"))->asInteger();
    const QString title = UsingType == 2 ? QStringLiteral("档案复印") : QStringLiteral("档案借出");
    Label0->setText(title);
    Label0->setFont(pixelFont(QStringLiteral("宋体"), 18, true));
    addBaseVariable(QStringLiteral("t_UsingType=") + reportString(title));
}

TfrPrnConfirm::~TfrPrnConfirm() = default;

QString TfrPrnConfirm::title() const
{
    return Label0->text();
}

QRect TfrPrnConfirm::previewRect() const
{
    return QRect(QPoint(0, 55), QPoint(width() - 1, height() - 1 - 70));
}

void TfrPrnConfirm::resizeEvent(QResizeEvent *event)
{
    TfrPrintItem::resizeEvent(event);
    btClose->move(width() - btClose->width() - 1, -2);
}

void TfrPrnConfirm::PNGButton3Click()
{
    if (!fmMain)
        return;
    QPointer<TfrPrnConfirm> self(this);
    fmMain->ShowConfirm(QStringLiteral("现在就要") + Label0->text() + QStringLiteral("吗?"), [self](TPNGButton *pressed) {
        if (self && pressed && pressed->Tag == 1)
            self->confirmed();
    });
}

void TfrPrnConfirm::confirmed()
{
    const QString account = Globals().CurrentUser.account;
    int code = 0;
    const int n = cDM->ExecCommand(ConfirmUseStatement(UsingType, RegRowId, account), code);
    if (n <= 0) {
        // Lent from another basket between the preview and the confirmation: the whole text
        // was rolled back, and the user learns which records stand in the way.
        if (UsingType == 1 && m_lend)
            m_lend->basketStillLendable();
        return;
    }
    ShowTips(QStringLiteral("已确认!") + QString::number(n) + QStringLiteral("行更改!"), 800);
    PNGButton2->setEnabled(true);
    btConfirm->setEnabled(false);
    if (fmMain)
        fmMain->UpdateStatus(true);
    m_registration->append();
}

void TfrPrnConfirm::btCloseClick()
{
    if (m_lend)
        folioman::win::PostMessage(m_lend, WM_KILLFRAME, reinterpret_cast<qintptr>(this));
    CloseTips();
}

} // namespace folioman::client
