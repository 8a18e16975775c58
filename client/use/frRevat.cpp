#include "frRevat.h"
#include "ui_frRevat.h"
#include "ui_frRevatFind.h"

#include "ButtonEdit.h"
#include "ClientDataSet.h"
#include "ClientGlobals.h"
#include "Colors.h"
#include "CommonRoutines.h"
#include "DBEdit.h"
#include "DBGridEh.h"
#include "DataSource.h"
#include "GridColumn.h"
#include "KitFont.h"
#include "KitMessage.h"
#include "PNGButton.h"
#include "SqlText.h"
#include "UseBasket.h"
#include "UseFrames.h"
#include "UseWidgets.h"
#include "cDM.h"
#include "fmMain.h"
#include "fmShowTop.h"

#include <QDateTime>
#include <QLabel>

namespace folioman::client {
using namespace folioman::kit;
using folioman::data::DataSetState;
using folioman::data::TClientDataSet;

namespace {
const QString Key = QStringLiteral("row_id");
const QString Details = QStringLiteral("dbusingdetail");


bool editing(const TClientDataSet &ds)
{
    return ds.state() == DataSetState::Edit || ds.state() == DataSetState::Insert;
}
} // namespace

// ---- return page ---------------------------------------------------------------------------

TfrRevat *TfrRevat::CreateIn(TUseContainer *container, QWidget *parent)
{
    auto *page = new TfrRevat(parent);
    page->HostFrame = container;
    page->LoadBasket();
    page->LoadRegistration();
    page->show();
    return page;
}

TfrRevat::TfrRevat(QWidget *parent)
    : TUseBasketPage(parent, 550), cdLend(new TClientDataSet(this)), dsLend(new TDataSource(this)),
      m_ui(std::make_unique<Ui::TfrRevat>())
{
    cdLend->setObjectName(QStringLiteral("cdLend"));
    dsLend->setDataSet(cdLend);

    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frRevat"));
    Panel3 = m_ui->Panel3;
    Panel2 = m_ui->Panel2;
    DBEdit1 = m_ui->DBEdit1;
    DBEdit2 = m_ui->DBEdit2;
    btSave = m_ui->btSave;
    btApp = m_ui->btApp;
    PNGButton2 = m_ui->PNGButton2;
    Label0 = m_ui->Label0;
    bindBasket(m_ui->DBGrid1, m_ui->Label1, m_ui->Panel0, m_ui->TransPnl1, clBlack);
    DBGrid1->setTitleHeight(24);

    // The text breaks its lines with carriage returns; a label breaks them at line feeds.
    Label1->setText(QStringLiteral("没有待归还档案,\r请检索出你需要归还的档案，\r ").replace(QLatin1Char('\r'), QLatin1Char('\n')));
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);

    FillBackground(Panel2, QColor(0xFF, 0xFB, 0xF0));
    for (const auto &[edit, field] : {std::pair{DBEdit1, "LendUser"}, std::pair{DBEdit2, "WorkUnits"}}) {
        edit->setDataSource(dsLend);
        edit->setDataField(QString::fromLatin1(field));
    }
    connect(btSave, &TPNGButton::clicked, this, &TfrRevat::btSaveClick);
    connect(btApp, &TPNGButton::clicked, this, &TfrRevat::btAppClick);
    connect(PNGButton2, &TPNGButton::clicked, this, &TfrRevat::PNGButton2Click);
    connect(dsLend, &TDataSource::stateChanged, this, [this] {
        btSave->setVisible(editing(*cdLend));
    });
}

TfrRevat::~TfrRevat() = default;

void TfrRevat::adjustColumn(TColumnEh *c)
{
    if (c->FieldName().compare(QLatin1String("status"), Qt::CaseInsensitive) == 0)
        c->setVisible(false);
}

TfrRevatFind *TfrRevat::finder() const
{
    return qobject_cast<TfrRevatFind *>(SubFrame.data());
}

void TfrRevat::fitPanel()
{
    // The registration takes the height the grid does not need.
    const int rows = CDS->active() ? CDS->recordCount() : 0;
    Panel2->setFixedHeight(rows < 10 ? qMax(110, height() - 32 * rows - 150) : 110);
}

void TfrRevat::resizeEvent(QResizeEvent *event)
{
    TUseBasketPage::resizeEvent(event);
    fitPanel();
}

void TfrRevat::LoadBasket()
{
    if (!cDM)
        return;
    cDM->QueryData(QStringLiteral(" SELECT * FROM dbusingdetail  WHERE regrowid=-1 AND status=1  AND  accid=")
                       + QuotedSql(Globals().CurrentUser.account),
                   *CDS);
    PNGButton2->setEnabled(true);
    fitPanel();
    CDSAfterOpen();
}

void TfrRevat::CDSAfterOpen()
{
    HasRows = CDS->recordCount() > 0;
    Label0->setVisible(!HasRows);
    DBGrid1->setVisible(HasRows);
    Panel3->setVisible(!HasRows);
}

void TfrRevat::LoadRegistration()
{
    if (!cDM)
        return;
    cDM->QueryData(PreparedRegistrationStatement(-2, Globals().CurrentUser.account), *cdLend);
    RegRowId = cdLend->isEmpty() ? 0 : cdLend->fieldByName(Key)->asInteger();
    // Typing into an empty registration must not make the record under the edits.
    if (cdLend->isEmpty())
        cdLend->append();
}

void TfrRevat::btSaveClick()
{
    RegRowId = SavePreparedRegistration(*cDM, *cdLend, -2);
}

void TfrRevat::btAppClick()
{
    if (!SubFrame) {
        dropFocus();
        SubFrame = TfrRevatFind::CreateIn(this, Panel0);
    }
    showChooser();
    finder()->focusSearch();
}

void TfrRevat::pick(TClientDataSet &found)
{
    const QString table = found.fieldByName(QStringLiteral("tablename"))->asString();
    const int srowid = found.fieldByName(QStringLiteral("srowid"))->asInteger();
    if (!CDS->locate(QStringLiteral("tablename;srowid"), {table, srowid})) {
        CDS->append();
        CDS->fieldByName(QStringLiteral("status"))->setAsInteger(1);
        CDS->fieldByName(QStringLiteral("tablename"))->setAsString(table);
        CDS->fieldByName(QStringLiteral("srowid"))->setAsInteger(srowid);
        for (const char *f : {"ArchiveNo", "typicalfield"})
            CDS->fieldByName(QString::fromLatin1(f))->setAsString(found.fieldByName(QString::fromLatin1(f))->asString());
        CDS->fieldByName(QStringLiteral("accid"))->setAsString(Globals().CurrentUser.account);
        CDS->post();
        if (CDS->changeCount() > 0 && cDM->ApplyDelta(Details, CDS->delta(), Key) == 0) {
            CDS->mergeChangeLog();
            // Loaded again, so that the new row carries its row_id for "移去".
            LoadBasket();
            ShowTips(QStringLiteral("已添加!"), 500);
        }
    }
    if (cdLend->isEmpty() || cdLend->fieldByName(QStringLiteral("LendUser"))->asString().isEmpty()) {
        cdLend->edit();
        cdLend->fieldByName(QStringLiteral("LendUser"))->setAsString(found.fieldByName(QStringLiteral("LendUser"))->asString());
        cdLend->fieldByName(QStringLiteral("WorkUnits"))->setAsString(found.fieldByName(QStringLiteral("WorkUnits"))->asString());
        btSaveClick();
    }
}

void TfrRevat::btDeleteClick()
{
    if (!CDS->active() || CDS->isEmpty())
        return;
    const int row = CDS->fieldByName(Key)->asInteger();
    int code = 0;
    if (cDM->ExecCommand(QStringLiteral(" DELETE FROM dbusingdetail WHERE row_id=") + QString::number(row), code) <= 0)
        return;
    CDS->deleteRecord();
    CDS->mergeChangeLog();
    ShowTips(QStringLiteral("已移去！"), 400);
    HasRows = CDS->recordCount() > 0;
    Globals().RefreshPending = true;
    if (fmMain)
        fmMain->UpdateStatus(false);
}

void TfrRevat::PNGButton2Click()
{
    if (!CDS->active() || CDS->isEmpty() || !fmMain)
        return;
    if (editing(*cdLend))
        cdLend->post();
    if (cdLend->isEmpty() || cdLend->fieldByName(QStringLiteral("LendUser"))->asString().trimmed().isEmpty()) {
        DBEdit1->setFocus();
        ShowTips(QStringLiteral("请填写利用人!"), 2500);
        return;
    }
    QPointer<TfrRevat> self(this);
    fmMain->ShowConfirm(QStringLiteral("现在就要归还档案吗?"), [self](TPNGButton *pressed) {
        if (self && pressed && pressed->Tag == 1)
            self->closeReturn();
    });
}

void TfrRevat::closeReturn()
{
    const TUserRec &user = Globals().CurrentUser;
    cdLend->edit();
    cdLend->fieldByName(QStringLiteral("UsingType"))->setAsInteger(0);
    cdLend->fieldByName(QStringLiteral("oper"))->setAsString(user.user_oper);
    cdLend->fieldByName(QStringLiteral("regDate"))->setAsDateTime(QDateTime::currentDateTime());
    cdLend->fieldByName(QStringLiteral("status"))->setAsInteger(-2);
    if (editing(*cdLend))
        btSaveClick();
    if (RegRowId == 0) {
        ShowTips(QStringLiteral("请填写利用人资料"), 2500);
        return;
    }
    if (CDS->changeCount() > 0 && cDM->ApplyDelta(Details, CDS->delta(), Key) == 0)
        CDS->mergeChangeLog();
    folioman::data::DataPacket any;
    cDM->QueryData(QStringLiteral(" SELECT * FROM  dbusingdetail  WHERE regrowid=-1 AND status=1   AND  accid=")
                       + QuotedSql(user.account) + QStringLiteral(" LIMIT 1  "),
                   any);
    if (any.rows.isEmpty()) {
        HasRows = false;
        btDelete->hide();
        ShowTips(QStringLiteral("未添加可归还记录了!"), 2500);
        return;
    }
    // A record in this basket may have been returned from another account's basket since it was
    // picked; returning it again would close whatever loan of it came after.
    if (const QStringList back = ReturnedBasketRecords(*cDM, user.account); !back.isEmpty()) {
        ShowTips(QStringLiteral("以下档案已归还，不能再归还：") + back.join(QStringLiteral("、"))
                     + QStringLiteral("。请移去后再归还!"),
                 2500);
        return;
    }
    int code = 0;
    if (cDM->ExecCommand(ReturnStatement(RegRowId, user.account), code) <= 0)
        return;
    HasRows = false;
    btDelete->hide();
    PNGButton2->setEnabled(false);
    Globals().RefreshPending = true;
    if (fmMain)
        fmMain->UpdateStatus(false);
    LoadBasket();
    LoadRegistration();
    ShowTips(QStringLiteral("已保,档案状态更改！"), 2500);
}

void TfrRevat::killFrame()
{
    TUseBasketPage::killFrame();
    if (fmMain)
        fmMain->UpdateStatus(true);
}

// ---- return finder -------------------------------------------------------------------------

TfrRevatFind *TfrRevatFind::CreateIn(TfrRevat *returnPage, QWidget *parent)
{
    auto *finder = new TfrRevatFind(returnPage, parent);
    if (cDM) {
        cDM->LoadGridLayout(finder->DBGrid1, QStringLiteral("usingdetail"));
        for (TColumnEh *c : finder->DBGrid1->Columns()) {
            if (c->FieldName().compare(QLatin1String("status"), Qt::CaseInsensitive) == 0) {
                c->setKeyList({QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
                c->setPickList({QStringLiteral("不通过"), QStringLiteral("已归还"), QStringLiteral("已借出"), QStringLiteral("已复印")});
            } else if (c->FieldName().compare(QLatin1String("UsingType"), Qt::CaseInsensitive) == 0) {
                c->setKeyList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
                c->setPickList({QStringLiteral("归还"), QStringLiteral("借阅"), QStringLiteral("复印")});
            }
        }
    }
    finder->show();
    finder->EditBox->setFocus();
    return finder;
}

TfrRevatFind::TfrRevatFind(TfrRevat *returnPage, QWidget *parent)
    : TfrBase(parent), CDS(new TClientDataSet(this)), m_ui(std::make_unique<Ui::TfrRevatFind>()), m_page(returnPage)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frRevatFind"));
    HostFrame = returnPage;
    FillBackground(this, toQColor(clCream));
    CDS->setObjectName(QStringLiteral("CDS"));
    CDS->packetRecords = 50;
    EditBox = m_ui->EditBox;
    DBGrid1 = m_ui->DBGrid1;
    btClose = m_ui->btClose;
    pinToTopRight(btClose);
    connect(EditBox, &TButtonEdit::buttonClicked, this, &TfrRevatFind::EditBoxButtonClick);
    connect(EditBox, &QLineEdit::returnPressed, this, &TfrRevatFind::EditBoxButtonClick);
    DBGrid1->setReadOnly(true);
    DBGrid1->setDataSet(CDS);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &index) { DBGrid1DblClick(index.row(), index.column()); });
    connect(DBGrid1, &TDBGridEh::columnWidthsChanged, this, [this] {
        if (cDM && CDS->active())
            cDM->SaveGridLayout(DBGrid1, QStringLiteral("usingdetail"));
    });
    connect(btClose, &TPNGButton::clicked, this, &TfrRevatFind::btCloseClick);
}

TfrRevatFind::~TfrRevatFind() = default;

void TfrRevatFind::focusSearch()
{
    EditBox->setFocus();
}

QString TfrRevatFind::SearchStatement(const QString &text)
{
    QStringList words;
    SplitQuoted(text.trimmed(), QStringLiteral(" "), QString(), words);
    QString sql = QStringLiteral(" SELECT *  FROM  dbusingregist T1 INNER JOIN dbusingdetail T2  ON T1.row_id=T2.regrowid   "
                                 "WHERE T1.UsingType=1 AND T1.status=1  AND T2.status=1 ");
    bool first = true;
    for (const QString &w : words) {
        const QString q = QuotedSql(QLatin1Char('%') + w + QLatin1Char('%'));
        sql += first ? QStringLiteral("  AND ") : QStringLiteral(" AND ");
        first = false;
        sql += QStringLiteral("(") + QStringLiteral("(T1.LendUser Like") + q + QStringLiteral(")\r")
            + QStringLiteral("or(T1.WorkUnits Like") + q + QStringLiteral(")\r") + QStringLiteral("or(T1.UsingDescr Like") + q
            + QStringLiteral(")\r") + QStringLiteral("or(T1.oper Like") + q + QStringLiteral(")\r")
            + QStringLiteral("or(T2.typicalfield Like") + q + QStringLiteral(")\r") + QStringLiteral("or(T2.ArchiveNo Like")
            + q + QStringLiteral(")\r") + QStringLiteral(")");
    }
    return sql + QStringLiteral(" ORDER By   ArchiveNo ");
}

void TfrRevatFind::EditBoxButtonClick()
{
    if (!cDM)
        return;
    cDM->QueryData(SearchStatement(EditBox->text()), *CDS);
    if (DBGrid1->isVisible())
        DBGrid1->setFocus();
}

void TfrRevatFind::DBGrid1DblClick(int row, int column)
{
    if (row < 0 || column < 0 || !CDS->active() || CDS->isEmpty() || !m_page)
        return;
    CDS->setRecNo(row + 1);
    m_page->pick(*CDS);
}

void TfrRevatFind::btCloseClick()
{
    if (HostFrame)
        folioman::win::PostMessage(HostFrame, WM_KILLFRAME, reinterpret_cast<qintptr>(this));
}

} // namespace folioman::client
