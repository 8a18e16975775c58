#include "ReportEngine.h"

#include "Fonts.h"

#include <QChart>
#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QValueAxis>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <zint.h>

#include <cmath>
#include <memory>

namespace folioman::report::render {

namespace {

// Drawing happens in units of 1/kScale layout unit, so that pixel-sized fonts keep their
// size to a fraction of a percent.
constexpr double kScale = 10;
constexpr double kUnitsPerPoint = 25.4 / 72.0 * 18.0 / 5.0;

// Text is laid out by the same code when the band is measured and when the page is drawn,
// with design metrics, so that a wrapped memo needs on paper what it was given in the band.
double layoutText(QTextLayout &layout, double width, bool wordWrap, int hAlign)
{
    QTextOption option{Qt::Alignment(hAlign)};
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

QString layoutString(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    t.replace(QLatin1Char('\r'), QChar::LineSeparator);
    return t;
}

void drawText(QPainter &p, const PreparedItem &it, const QRectF &r)
{
    const double pad = kTextPadding * kScale;
    const QRectF inner = r.adjusted(pad, pad / 2, -pad, 0);
    QTextLayout layout(layoutString(it.text), font(it.font, kScale));
    const double h = layoutText(layout, qMax(1.0, inner.width()), it.wordWrap, it.hAlign);
    double top = inner.top();
    if (it.vAlign & Qt::AlignBottom)
        top = inner.bottom() - h;
    else if (it.vAlign & Qt::AlignVCenter)
        top = inner.top() + (inner.height() - h) / 2;
    p.setPen(it.font.color);
    layout.draw(&p, QPointF(inner.left(), top));
}

QStringList familiesFor(const QString &family)
{
    static QHash<QString, QStringList> cache; // the font database is slow to ask
    auto i = cache.constFind(family);
    if (i != cache.constEnd())
        return *i;
    const QStringList installed = win::fontFamilies(family, win::FontUse::Print);
    cache.insert(family, installed);
    return installed;
}

void drawFrame(QPainter &p, const PreparedItem &it, const QRectF &r)
{
    if (!it.frame.lines)
        return;
    QPen pen(it.frame.color, qMax(0.0, it.frame.width) * kScale);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    if (it.frame.lines == Frame::All) { // one path instead of four lines
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if ((it.frame.lines & Frame::Left))
        p.drawLine(r.topLeft(), r.bottomLeft());
    if ((it.frame.lines & Frame::Top))
        p.drawLine(r.topLeft(), r.topRight());
    if ((it.frame.lines & Frame::Right))
        p.drawLine(r.topRight(), r.bottomRight());
    if ((it.frame.lines & Frame::Bottom))
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawBarcode(QPainter &p, const PreparedItem &it, const QRectF &r)
{
    if (it.text.isEmpty())
        return;
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> sym(ZBarcode_Create(), ZBarcode_Delete);
    if (!sym)
        return;
    sym->symbology = it.barcodeType;
    sym->show_hrt = it.showBarcodeText ? 1 : 0;
    sym->input_mode = UNICODE_MODE;
    const QByteArray data = it.text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(
        sym.get(), reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()), 0);
    if (rc >= ZINT_ERROR || !sym->vector || sym->vector->width <= 0 || sym->vector->height <= 0) {
        p.setPen(QPen(Qt::red, 0));
        p.setFont(font(it.font, kScale));
        p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(sym->errtxt));
        return;
    }
    const zint_vector *v = sym->vector;
    const double sx = r.width() / v->width, sy = r.height() / v->height;
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (const zint_vector_rect *b = v->rectangles; b; b = b->next)
        p.drawRect(QRectF(r.left() + b->x * sx, r.top() + b->y * sy, b->width * sx, b->height * sy));
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::black);
    for (const zint_vector_string *s = v->strings; s; s = s->next) {
        QFont f = font(it.font, kScale);
        f.setPixelSize(qMax(1, int(s->fsize * sy)));
        p.setFont(f);
        const QString t = QString::fromUtf8(reinterpret_cast<const char *>(s->text), s->length);
        const double cx = r.left() + s->x * sx, by = r.top() + s->y * sy;
        const QRectF box(cx - r.width() / 2, by - f.pixelSize(), r.width(), f.pixelSize() * 1.2);
        p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, t);
    }
}

void drawChart(QPainter &p, const PreparedItem &it, const QRectF &r)
{
    // Qt Charts draws through the graphics view; render its scene into the target rectangle.
    QGraphicsScene scene;
    auto *chart = new QChart;
    chart->setTitle(it.chartTitle);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto *set = new QBarSet(QString());
    QStringList labels;
    for (const auto &[label, value] : it.chart) {
        *set << value;
        labels << label;
    }
    auto *series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    auto *axisX = new QBarCategoryAxis;
    axisX->append(labels);
    chart->addAxis(axisX, Qt::AlignBottom);
    series->attachAxis(axisX);
    auto *axisY = new QValueAxis;
    chart->addAxis(axisY, Qt::AlignLeft);
    series->attachAxis(axisY);
    scene.addItem(chart);
    // lay the chart out at about screen size, then scale it into the target
    const QSizeF logical(600, 600 * r.height() / qMax(1.0, r.width()));
    chart->setGeometry(QRectF(QPointF(0, 0), logical));
    scene.setSceneRect(QRectF(QPointF(0, 0), logical));
    scene.render(&p, r, scene.sceneRect(), Qt::IgnoreAspectRatio);
}

void drawItem(QPainter &p, const PreparedItem &it)
{
    const QRectF r(it.rect.x() * kScale, it.rect.y() * kScale, it.rect.width() * kScale,
                   it.rect.height() * kScale);
    if (it.fill.isValid() && it.type != ViewType::Shape && it.type != ViewType::RoundRect)
        p.fillRect(r, it.fill);
    switch (it.type) {
    case ViewType::Text: {
        if (!it.text.isEmpty())
            drawText(p, it, r);
        drawFrame(p, it, r);
        break;
    }
    case ViewType::Line: {
        p.setPen(QPen(it.frame.color.isValid() ? it.frame.color : QColor(Qt::black),
                      qMax(0.0, it.frame.width) * kScale));
        if (r.width() >= r.height())
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.right(), r.top()));
        else
            p.drawLine(QPointF(r.left(), r.top()), QPointF(r.left(), r.bottom()));
        break;
    }
    case ViewType::Shape:
    case ViewType::RoundRect: {
        p.setPen(QPen(it.frame.color, qMax(0.0, it.frame.width) * kScale));
        p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
        if (it.type == ViewType::RoundRect) {
            p.drawRoundedRect(r, it.radius * kScale, it.radius * kScale);
        } else {
            switch (it.shape) {
            case ShapeKind::Rectangle: p.drawRect(r); break;
            case ShapeKind::Ellipse: p.drawEllipse(r); break;
            case ShapeKind::Triangle: {
                const QPointF pts[3] = {{r.center().x(), r.top()}, r.bottomRight(), r.bottomLeft()};
                p.drawPolygon(pts, 3);
                break;
            }
            case ShapeKind::Diagonal1: p.drawLine(r.topLeft(), r.bottomRight()); break;
            case ShapeKind::Diagonal2: p.drawLine(r.bottomLeft(), r.topRight()); break;
            }
        }
        p.setBrush(Qt::NoBrush);
        break;
    }
    case ViewType::Picture: {
        QImage img;
        if (img.loadFromData(it.picture)) {
            QRectF target = r;
            if (it.keepAspect) {
                QSizeF s = img.size();
                s.scale(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.topLeft(), s);
                target.moveCenter(r.center());
            }
            p.drawImage(target, img);
        }
        drawFrame(p, it, r);
        break;
    }
    case ViewType::BarCode:
        drawBarcode(p, it, r);
        drawFrame(p, it, r);
        break;
    case ViewType::Chart:
        drawChart(p, it, r);
        drawFrame(p, it, r);
        break;
    }
}

} // namespace

QFont font(const FontSpec &spec, double scale)
{
    QFont f;
    f.setFamilies(familiesFor(spec.family));
    f.setPixelSize(qMax(1, int(std::lround(spec.size * kUnitsPerPoint * scale))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

double textHeight(const QString &text, const FontSpec &spec, double width, bool wordWrap)
{
    QTextLayout layout(layoutString(text.isEmpty() ? QStringLiteral(" ") : text), font(spec, kScale));
    const double h = layoutText(layout, qMax(1.0, (width - 2 * kTextPadding) * kScale), wordWrap, Qt::AlignLeft);
    return h / kScale + 1.5 * kTextPadding;
}

void page(QPainter &p, const PreparedPage &pg, const QRectF &target)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setClipRect(target);
    p.translate(target.topLeft());
    const double s = target.width() / qMax(1.0, pg.size.width()) / kScale;
    p.scale(s, s);
    for (const PreparedItem &it : pg.items)
        drawItem(p, it);
    p.restore();
}

} // namespace folioman::report::render
