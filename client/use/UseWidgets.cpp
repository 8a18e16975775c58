#include "UseWidgets.h"

#include "PNGButton.h"

#include <QPalette>
#include <QWidget>

namespace folioman::client {

folioman::kit::TPNGButton *UseButton(QWidget *parent, const char *name, const QString &caption,
                                     const QString &hint, int width)
{
    auto *b = new folioman::kit::TPNGButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setCaption(caption);
    b->setToolTip(hint);
    const bool sign = caption.size() <= 1;
    b->setFixedSize(sign ? 24 : width, sign ? 24 : 32);
    return b;
}

void FillBackground(QWidget *w, const QColor &colour)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}

} // namespace folioman::client
