// Shows a skinned window with its caption buttons, a toolbar and a few kit controls, for the
// screenshot taken by scripts/screenshots/skin-window.sh. Quits after the given seconds.
#include "GSeparator.h"
#include "LiBox.h"
#include "ButtonEdit.h"
#include "PNGButton.h"
#include "SkinForm.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

using namespace folioman::kit;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;

    TSkinForm form{TSkinForm::BorderIcons(TSkinForm::biSystemMenu | TSkinForm::biMinimize |
                                          TSkinForm::biMaximize | TSkinForm::biHelp)};
    form.setWindowTitle(QStringLiteral("档案管理系统"));
    form.setWindowIcon(QIcon(QStringLiteral(":/Skin/FOLDER")));
    form.resize(760, 520);
    form.move(40, 40);
    form.AddToolButton(1, QStringLiteral("首页"), QStringLiteral("HOME"), QStringLiteral("Skin"));
    form.AddToolButton(2, QStringLiteral("档案"), QStringLiteral("FOLDER"), QStringLiteral("Skin"));
    form.AddToolButton(3, QStringLiteral("查询"), QStringLiteral("SEARCH"), QStringLiteral("Skin"));
    form.AddToolButton(4, QStringLiteral("设置"), QStringLiteral("GEAR"), QStringLiteral("Skin"));
    form.CheckToolButton(1);

    auto *page = new QWidget(&form);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, folioman::kit::toQColor(clCream));
    page->setPalette(pal);
    auto *pageLayout = new QVBoxLayout(page);
    auto *search = new TButtonEdit(page);
    search->setHint(QStringLiteral("输入关键字查询"));
    search->button()->setCaption(QStringLiteral("查询"));
    search->setFixedHeight(26);
    pageLayout->addWidget(search);
    auto *separator = new TGSeparator(page);
    separator->setFixedHeight(2);
    separator->setColor(clCream);
    pageLayout->addWidget(separator);
    auto *list = new TLiBox(page);
    list->setItemStyle(isButton);
    list->addItems({QStringLiteral("文书档案"), QStringLiteral("科技档案"),
                    QStringLiteral("会计档案"), QStringLiteral("照片档案")});
    list->setCurrentRow(1);
    pageLayout->addWidget(list);
    auto *ok = new TPNGButton(page);
    ok->setCaption(QStringLiteral("确定"));
    ok->setFixedSize(76, 32);
    ok->setButtonStyle(pbsDefault);
    pageLayout->addWidget(ok, 0, Qt::AlignRight);

    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    form.show();

    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
