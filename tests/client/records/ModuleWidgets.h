#pragma once
// The library modules' own widgets (the container's tab strip and page panel, the catalogue's
// list and heading), found by name as a test finds a form's widgets.
#include "FormWidgets.h"
#include "IceTabSet.h"
#include "LiBox.h"

#include <QLabel>
#include <QTest>

inline folioman::kit::TIceTabSet *stripOf(const QObject *box)
{
    return folioman::test::formWidget<folioman::kit::TIceTabSet>(box, QStringLiteral("IceTabSet1"));
}
inline QWidget *pagesOf(const QObject *box)
{
    return folioman::test::formWidget<QWidget>(box, QStringLiteral("Panel1"));
}
inline folioman::kit::TLiBox *itemsOf(const QObject *catelog)
{
    return folioman::test::formWidget<folioman::kit::TLiBox>(catelog, QStringLiteral("ListBox1"));
}
inline QLabel *headingOf(const QObject *catelog)
{
    return folioman::test::formWidget<QLabel>(catelog, QStringLiteral("Label0"));
}

// With FOLIOMAN_SHOTS set (scripts/screenshots/library-modules.sh) the window is photographed
// into that folder as library-<name>.png.
inline void shotOf(QWidget &window, const QString &name)
{
    const QString dir = qEnvironmentVariable("FOLIOMAN_SHOTS");
    if (dir.isEmpty())
        return;
    QTest::qWait(300);
    window.grab().save(dir + QStringLiteral("/library-") + name + QStringLiteral(".png"));
}
