#include "frEditJs.h"
#include "ui_frEditJs.h"

#include "PNGButton.h"
#include "SettingsText.h"
#include "cDM.h"
#include "fmShowTop.h"

namespace folioman::client {
using namespace folioman::kit;

TfrEditJs::TfrEditJs(QWidget *host, const QString &table, QWidget *parent)
    : TfrBase(parent), m_ui(std::make_unique<Ui::TfrEditJs>()), m_table(table)
{
    m_ui->setupUi(this);
    setObjectName(QStringLiteral("frEditJs"));
    HostFrame = host;
    Label2 = m_ui->Label2;
    Memo1 = m_ui->Memo1;
    PNGButton3 = m_ui->PNGButton3;
    btClose = m_ui->btClose;
    PNGButton3->setCaption(QStringLiteral("确认"));
    btClose->setCaption(QStringLiteral("×"));
    bindDrag(m_ui->Label1);
    connect(PNGButton3, &TPNGButton::clicked, this, &TfrEditJs::PNGButton3Click);
    connect(btClose, &TPNGButton::clicked, this, [this] { postKillFrame(); });
}

TfrEditJs::~TfrEditJs() = default;

TfrEditJs *TfrEditJs::CreateIn(QWidget *host, const QString &table, const QString &description,
                               const QString &script, QWidget *panel)
{
    auto *page = new TfrEditJs(host, table, panel);
    page->Label2->setText(description);
    page->Memo1->setPlainText(script);
    return page;
}

void TfrEditJs::PNGButton3Click()
{
    const QString script = Memo1->toPlainText();
    int code = 0;
    if (cDM->ExecCommand(TableInfoUpdateSql(QStringLiteral("jscript"), script, m_table), code) > 0)
        ShowTips(QStringLiteral("已保存"), 600);
    else if (code != 0) {
        // A failed write is said and the page stays open, so the text is not lost.
        ShowTips(cDM->LastError(), 2500);
        return;
    }
    if (HostRowChanged)
        HostRowChanged(script);
    postKillFrame();
}

} // namespace folioman::client
