#pragma once
// Small widget helpers of the use pages: their image buttons and their panel backgrounds.
#include <QColor>
#include <QString>

class QWidget;

namespace folioman::kit { class TPNGButton; }

namespace folioman::client {

// An image button named name with caption and hint, width wide (24 square when the caption is a
// single sign such as "×"); fixed in size, since the pages lay their buttons out in grids.
folioman::kit::TPNGButton *UseButton(QWidget *parent, const char *name, const QString &caption,
                                     const QString &hint, int width = 96);

// Fills w's background with colour.
void FillBackground(QWidget *w, const QColor &colour);

} // namespace folioman::client
