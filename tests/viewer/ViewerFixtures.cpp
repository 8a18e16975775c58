#include "ViewerFixtures.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace folioman::viewer::fixtures {

namespace {

void makeFolder(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

void writePicture(const QString &path, QSize size, int quality)
{
    makeFolder(path);
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x)
            line[x] = qRgb(255 * x / size.width(), 255 * y / size.height(), 160);
    }
    QPainter p(&image);
    p.setPen(QPen(Qt::black, std::max(2, size.width() / 100)));
    p.drawRect(image.rect().adjusted(1, 1, -2, -2));
    p.end();
    if (!image.save(path, nullptr, quality))
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeMultiPageTiff(const QString &path, const QList<QSize> &sizes, const QList<QColor> &colours)
{
    makeFolder(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("II", 2);
    out << quint16(42) << quint32(0); // the first directory's offset is patched below
    // The pixels of every page first, then the directories one after another.
    struct Placed
    {
        quint32 bitsAt, pixelsAt, pixelBytes;
    };
    QList<Placed> placed;
    for (int page = 0; page < sizes.size(); ++page) {
        const QSize size = sizes[page];
        const QColor colour = colours.value(page, Qt::gray);
        Placed p{quint32(file.pos()), 0, quint32(size.width() * size.height() * 3)};
        out << quint16(8) << quint16(8) << quint16(8);
        p.pixelsAt = quint32(file.pos());
        QByteArray pixels;
        pixels.reserve(int(p.pixelBytes));
        for (int i = 0; i < size.width() * size.height(); ++i)
            pixels.append(char(colour.red())).append(char(colour.green())).append(char(colour.blue()));
        out.writeRawData(pixels.constData(), int(pixels.size()));
        if (file.pos() % 2)
            out << quint8(0);
        placed << p;
    }
    const quint32 firstIfd = quint32(file.pos());
    constexpr quint16 EntryCount = 10;
    constexpr quint32 IfdBytes = 2 + EntryCount * 12 + 4;
    for (int page = 0; page < sizes.size(); ++page) {
        const QSize size = sizes[page];
        const Placed &p = placed[page];
        struct Entry
        {
            quint16 tag, type;
            quint32 count, value;
        };
        const Entry entries[EntryCount] = {
            {256, 4, 1, quint32(size.width())}, {257, 4, 1, quint32(size.height())},
            {258, 3, 3, p.bitsAt},              {259, 3, 1, 1},
            {262, 3, 1, 2},                     {273, 4, 1, p.pixelsAt},
            {277, 3, 1, 3},                     {278, 4, 1, quint32(size.height())},
            {279, 4, 1, p.pixelBytes},          {284, 3, 1, 1},
        };
        out << EntryCount;
        for (const Entry &e : entries) {
            out << e.tag << e.type << e.count;
            if (e.type == 3 && e.count == 1)
                out << quint16(e.value) << quint16(0);
            else
                out << e.value;
        }
        const bool last = page + 1 == sizes.size();
        out << quint32(last ? 0 : firstIfd + quint32(page + 1) * IfdBytes);
    }
    file.seek(4);
    out << firstIfd;
}

void writePdf(const QString &path, int pages, const QString &marker, const QList<int> &markedPages)
{
    makeFolder(path);
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(72);
    QPainter p(&writer);
    QFont font = p.font();
    font.setPixelSize(28);
    p.setFont(font);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        p.drawText(QPoint(72, 100), QStringLiteral("Page %1").arg(page));
        p.drawRect(QRect(60, 140, 400, 500));
        if (markedPages.contains(page))
            p.drawText(QPoint(72, 300), marker);
    }
    if (!p.end())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeScannedPdf(const QString &path, int pages)
{
    makeFolder(path);
    QImage scan(1240, 1754, QImage::Format_Grayscale8);
    quint32 noise = 12345;
    for (int y = 0; y < scan.height(); ++y) {
        uchar *line = scan.scanLine(y);
        const bool textLine = (y / 24) % 2 == 1 && y > 150 && y < 1600;
        for (int x = 0; x < scan.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            const int grain = int((noise >> 16) % 24);
            const bool mark = textLine && x > 120 && x < 1120 && ((x / 9) % 5 != 0);
            line[x] = uchar(mark ? 40 + grain : 225 + grain / 2);
        }
    }
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter p(&writer);
    for (int page = 1; page <= pages; ++page) {
        if (page > 1)
            writer.newPage();
        p.drawImage(QRect(0, 0, 1240, 1754), scan);
        p.drawText(QPoint(120, 100), QStringLiteral("Page %1").arg(page));
    }
    if (!p.end())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void writeDamaged(const QString &path)
{
    makeFolder(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    const QString suffix = path.section(u'.', -1).toLower();
    if (suffix == QLatin1String("pdf"))
        file.write("%PDF-1.4\n1 0 obj << /Type /Catalog >> garbage without pages or xref\n");
    else if (suffix == QLatin1String("jpg"))
        file.write(QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(64, '\x13'));
    else
        file.write(QByteArray(128, '\x5A'));
}

} // namespace folioman::viewer::fixtures
