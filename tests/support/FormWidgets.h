#pragma once
// Finding the widgets of a form from a test: by their objectName (the component names of the
// screen), since a form keeps its widgets to itself; and checking a page's layout.
#include <QAbstractScrollArea>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

namespace folioman::test {

// The descendant of form called name, of type T; null (and a test failure recorded) when
// there is none, so that a renamed widget fails the test that looks for it.
template <typename T = QWidget>
T *formWidget(const QObject *form, const QString &name)
{
    T *w = form->findChild<T *>(name);
    if (!w)
        QTest::qFail(qPrintable(QStringLiteral("no %1 called \"%2\" in %3")
                                    .arg(QString::fromLatin1(T::staticMetaObject.className()), name,
                                         QString::fromLatin1(form->metaObject()->className()))),
                     __FILE__, __LINE__);
    return w;
}

template <typename T = QWidget, typename Form>
T *formWidget(const std::unique_ptr<Form> &form, const QString &name)
{
    return formWidget<T>(form.get(), name);
}

// The shown descendants of page that reach past its edges ("class name [x,y wxh]"), each
// given in page coordinates. What a scroll area shows is left out: it is meant to scroll.
inline QStringList widgetsOutside(const QWidget *page)
{
    QStringList out;
    const QRect bounds = page->rect();
    const QList<QWidget *> all = page->findChildren<QWidget *>();
    for (const QWidget *w : all) {
        if (!w->isVisibleTo(page) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        bool scrolled = false;
        for (const QWidget *p = w->parentWidget(); p && p != page; p = p->parentWidget())
            if (qobject_cast<const QAbstractScrollArea *>(p))
                scrolled = true;
        if (scrolled)
            continue;
        const QRect r(w->mapTo(page, QPoint(0, 0)), w->size());
        if (!bounds.contains(r))
            out << QStringLiteral("%1 %2 [%3,%4 %5x%6]")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    return out;
}

} // namespace folioman::test
