#include "Beneath.h"

#include <QPainter>
#include <QWidget>

namespace folioman::kit {

QImage pictureBeneath(const QWidget *control, const QRect &rect)
{
    QImage image(rect.size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QWidget *parent = control->parentWidget();
    if (!parent || rect.isEmpty())
        return image;
    const QRect inParent = rect.translated(control->pos());
    parent->render(&image, QPoint(), QRegion(inParent), QWidget::DrawWindowBackground);
    for (QObject *child : parent->children()) {
        if (child == control)
            break; // later siblings lie above
        auto *sibling = qobject_cast<QWidget *>(child);
        if (!sibling || sibling->isWindow() || !sibling->isVisible() ||
            !sibling->geometry().intersects(inParent))
            continue;
        const QRect part = inParent.intersected(sibling->geometry());
        sibling->render(&image, part.topLeft() - inParent.topLeft(),
                        QRegion(part.translated(-sibling->pos())),
                        QWidget::DrawWindowBackground | QWidget::DrawChildren);
    }
    return image;
}

} // namespace folioman::kit
