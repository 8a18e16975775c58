#pragma once
// Documents the viewer's tests and benchmark make for themselves.
#include <QColor>
#include <QList>
#include <QSize>
#include <QString>

namespace folioman::viewer::fixtures {

// A picture of the given size in the format the suffix of path names (jpg, png, bmp, tif):
// a colour gradient with a dark frame, so scaling and cropping show.
void writePicture(const QString &path, QSize size, int quality = 90);
// An uncompressed RGB TIFF with one page per size, each page filled with its colour.
void writeMultiPageTiff(const QString &path, const QList<QSize> &sizes, const QList<QColor> &colours);
// A PDF of A4 pages; page n (1-based) carries the text "Page n" and, on the pages listed in
// markedPages, the word marker as well.
void writePdf(const QString &path, int pages, const QString &marker = {}, const QList<int> &markedPages = {});
// A PDF of A4 pages as a scanner makes them: each page one picture (a grey page with lines of
// dark marks, 1240x1754 pixels) and the text "Page n".
void writeScannedPdf(const QString &path, int pages);
// Bytes that start like the type but are not a readable document.
void writeDamaged(const QString &path);

} // namespace folioman::viewer::fixtures
