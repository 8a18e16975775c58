// The tab strip: event order of its selection model, layout, hit boxes, scrolling, closing and
// dragging, driven by real mouse events on a shown strip under the offscreen platform.
#include "Error.h"
#include "IceTabSet.h"
#include "MouseHelpers.h"
#include "TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QToolTip>

#include <memory>

using namespace folioman::kit;

namespace {

// Writes every event of the strip as one line, in the order the strip fires them.
class Recorder
{
public:
    explicit Recorder(TIceTabSet &strip)
    {
        auto name = [](TIceTab *tab) { return tab ? tab->Caption() : QStringLiteral("-"); };
        auto check = [&strip](TIceTabSet *sender) { QCOMPARE(sender, &strip); };
        QObject::connect(&strip, &TIceTabSet::OnTabSelected, [=, this](TIceTabSet *s, TIceTab *t, bool on) {
            check(s);
            events << QStringLiteral("Selected(%1,%2)").arg(name(t)).arg(int(on));
        });
        QObject::connect(&strip, &TIceTabSet::OnTabActive, [=, this](TIceTabSet *s, TIceTab *t) {
            check(s);
            events << QStringLiteral("Active(%1)").arg(name(t));
        });
        QObject::connect(&strip, &TIceTabSet::OnTabClose, [=, this](TIceTabSet *s, TIceTab *t) {
            check(s);
            events << QStringLiteral("Close(%1)").arg(name(t));
        });
        QObject::connect(&strip, &TIceTabSet::OnScrollButtonClick, [=, this](TIceTabSet *s, int d) {
            check(s);
            events << QStringLiteral("Scroll(%1)").arg(d);
        });
        QObject::connect(&strip, &TIceTabSet::OnDblClick, [=, this](TIceTabSet *s, TIceTab *t) {
            check(s);
            events << QStringLiteral("DblClick(%1)").arg(name(t));
        });
        QObject::connect(&strip, &TIceTabSet::OnBeforeShowPopupMenu,
                         [=, this](TIceTabSet *s, TIceTab *t, const QPoint &) {
                             check(s);
                             events << QStringLiteral("Popup(%1)").arg(name(t));
                         });
        QObject::connect(&strip, &TIceTabSet::OnNewButtonClick, [=, this](TIceTabSet *s) {
            check(s);
            events << QStringLiteral("New");
        });
    }
    QStringList take() { return std::exchange(events, {}); }

    QStringList events;
};

std::unique_ptr<TIceTabSet> makeStrip(const QStringList &captions, int width = 600)
{
    auto strip = std::make_unique<TIceTabSet>();
    strip->resize(width, 32);
    for (const QString &c : captions)
        strip->AddTab(c);
    return strip;
}

// Paints once, which lays the tabs out exactly as the user sees them.
QImage paint(TIceTabSet &strip) { return strip.grab().toImage(); }

// Mouse tests run on a shown strip, as the user has it.
bool showStrip(TIceTabSet &strip)
{
    strip.show();
    return QTest::qWaitForWindowExposed(&strip);
}

QStringList captions(const TIceTabSet &strip)
{
    QStringList out;
    for (int i = 0; i < strip.Tabs().Count(); ++i)
        out << strip.Tabs()[i]->Caption();
    return out;
}

void mouse(TIceTabSet &strip, QEvent::Type type, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    sendMouse(&strip, type, pos, type == QEvent::MouseMove ? Qt::NoButton : button,
              press ? Qt::MouseButtons(button) : Qt::NoButton);
}

QPoint crossOf(const TIceTabSet &strip, const TIceTab *tab)
{
    const int right = tab->Left() + tab->Width();
    return {right - strip.EdgeWidth() - 4, strip.height() - strip.TabHeight() + 13};
}

QPoint bodyOf(const TIceTabSet &strip, const TIceTab *tab)
{
    return {tab->Left() + strip.EdgeWidth() + 4, strip.height() - strip.TabHeight() / 2};
}

// Whether some pixel in the box is close to the colour (the arrows are drawn with alpha).
bool hasColour(const QImage &image, const QRect &box, QColor colour)
{
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40
                && qAbs(c.blue() - colour.blue()) < 40)
                return true;
        }
    }
    return false;
}

int textWidth(const TIceTabSet &strip, const QString &text)
{
    return qRound(QFontMetricsF(strip.Font().Font).horizontalAdvance(text));
}

} // namespace

class TestTabSet : public QObject
{
    Q_OBJECT

private slots:
    void creationValues();
    void rangesIgnoreBadValues_data();
    void rangesIgnoreBadValues();

    void selectingFiresSelectedThenActive();
    void tabIndexFiresActiveThenSelectedEvenForSameValue();
    void tabIndexOutOfRange_data();
    void tabIndexOutOfRange();
    void removeTab_data();
    void removeTab();

    void fixedWidths_data();
    void fixedWidths();
    void automaticWidths_data();
    void automaticWidths();
    void tabWiderThanStripIsClipped();
    void selectedCaptionKeepsClearOfTheCross();

    void scrollArrows();
    void tabIndexScrollsHiddenTabIntoView();
    void newTabButton();

    void closeCrossHitBox_data();
    void closeCrossHitBox();
    void hotCrossAndHint();
    void closeByMouse_data();
    void closeByMouse();
    void laterSelectionFiresEventsAfterClick_data();
    void laterSelectionFiresEventsAfterClick();

    void dragReorders();
    void dragNeedsCanDragTabs();
    void doubleClickAndContextMenu();
};

void TestTabSet::creationValues()
{
    TIceTabSet s;
    QCOMPARE(s.size(), QSize(185, 32));
    QCOMPARE(s.TabIndex(), -1);
    QVERIFY(s.GetActiveTab() == nullptr);
    // Colours are given as $00BBGGRR.
    QCOMPARE(s.Font().Color, QColor(0x7D, 0x8E, 0x91));
    QCOMPARE(s.ModifiedFont().Color, QColor(0xFF, 0x80, 0x00));
    QCOMPARE(s.TabBorderColor(), QColor(0x43, 0x57, 0x67));
    QCOMPARE(s.ArrowColor(), QColor(Qt::red));
    QCOMPARE(s.ArrowHighlightColor(), QColor(Qt::yellow));

    TIceTab *tab = s.AddTab(QString());
    QVERIFY(tab->ShowCloseBtn());
    QVERIFY(!tab->Selected());
    QCOMPARE(tab->ImageIndex(), -1);
    QCOMPARE(tab->DisplayName(), QStringLiteral("TIceTab"));
    tab->SetCaption(QStringLiteral("用户管理"));
    QCOMPARE(tab->DisplayName(), QStringLiteral("用户管理"));
}

using Setter = void (TIceTabSet::*)(int);
using Getter = int (TIceTabSet::*)() const;
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

void TestTabSet::rangesIgnoreBadValues_data()
{
    QTest::addColumn<Setter>("set");
    QTest::addColumn<Getter>("get");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("TabStartAlpha 300") << &TIceTabSet::SetTabStartAlpha << &TIceTabSet::TabStartAlpha << 300 << 180;
    QTest::newRow("TabStartAlpha -1") << &TIceTabSet::SetTabStartAlpha << &TIceTabSet::TabStartAlpha << -1 << 180;
    QTest::newRow("TabStartAlpha 255") << &TIceTabSet::SetTabStartAlpha << &TIceTabSet::TabStartAlpha << 255 << 255;
    QTest::newRow("TabStopAlpha 256") << &TIceTabSet::SetTabStopAlpha << &TIceTabSet::TabStopAlpha << 256 << 225;
    QTest::newRow("TabStopAlpha 0") << &TIceTabSet::SetTabStopAlpha << &TIceTabSet::TabStopAlpha << 0 << 0;
    QTest::newRow("BackgroundStartAlpha 999") << &TIceTabSet::SetBackgroundStartAlpha
                                              << &TIceTabSet::BackgroundStartAlpha << 999 << 50;
    QTest::newRow("BackgroundStopAlpha -5") << &TIceTabSet::SetBackgroundStopAlpha
                                            << &TIceTabSet::BackgroundStopAlpha << -5 << 125;
    QTest::newRow("BackgroundAlphaByte 101") << &TIceTabSet::SetBackgroundAlphaByte
                                             << &TIceTabSet::BackgroundAlphaByte << 101 << 0;
    QTest::newRow("BackgroundAlphaByte 255") << &TIceTabSet::SetBackgroundAlphaByte
                                             << &TIceTabSet::BackgroundAlphaByte << 255 << 0;
    QTest::newRow("BackgroundAlphaByte 100") << &TIceTabSet::SetBackgroundAlphaByte
                                             << &TIceTabSet::BackgroundAlphaByte << 100 << 100;
}

void TestTabSet::rangesIgnoreBadValues()
{
    QFETCH(Setter, set);
    QFETCH(Getter, get);
    QFETCH(int, value);
    QFETCH(int, expected);
    TIceTabSet s;
    (s.*set)(value);
    QCOMPARE((s.*get)(), expected);
}

void TestTabSet::selectingFiresSelectedThenActive()
{
    auto s = makeStrip({"A", "B", "C"});
    Recorder rec(*s);
    s->Tabs()[1]->SetSelected(true);
    QCOMPARE(rec.take(), QStringList({"Selected(B,1)", "Active(B)"}));
    QCOMPARE(s->TabIndex(), 1);

    s->SelectTab(s->Tabs()[2]);
    QCOMPARE(rec.take(), QStringList({"Selected(C,1)", "Active(C)"}));
    QVERIFY(!s->Tabs()[1]->Selected());
    QCOMPARE(s->TabIndex(), 2);

    // Selecting the tab that is already selected changes nothing and says nothing.
    s->Tabs()[2]->SetSelected(true);
    s->SelectTab(nullptr);
    QCOMPARE(rec.take(), QStringList());
    QCOMPARE(s->TabIndex(), 2);
}

void TestTabSet::tabIndexFiresActiveThenSelectedEvenForSameValue()
{
    auto s = makeStrip({"A", "B", "C"});
    Recorder rec(*s);
    s->SetTabIndex(2);
    QCOMPARE(rec.take(), QStringList({"Active(C)", "Selected(C,0)"}));
    s->SetTabIndex(2);
    QCOMPARE(rec.take(), QStringList({"Active(C)", "Selected(C,0)"}));
    QVERIFY(s->Tabs()[2]->Selected());

    s->SetTabIndex(-1);
    QCOMPARE(rec.take(), QStringList());
    QCOMPARE(s->TabIndex(), -1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(!s->Tabs()[i]->Selected());

    s->SetActiveTab(s->Tabs()[0]);
    QCOMPARE(rec.take(), QStringList({"Selected(A,1)", "Active(A)"}));
    QCOMPARE(s->GetActiveTab(), s->Tabs()[0]);
    s->SetActiveTab(nullptr);
    QCOMPARE(s->TabIndex(), -1);
    QVERIFY(!s->Tabs()[0]->Selected());
}

void TestTabSet::tabIndexOutOfRange_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("5 of 3") << 5;
    QTest::newRow("count") << 3;
    QTest::newRow("-2") << -2;
}

void TestTabSet::tabIndexOutOfRange()
{
    QFETCH(int, value);
    auto s = makeStrip({"A", "B", "C"});
    s->SetTabIndex(1);
    Recorder rec(*s);
    try {
        s->SetTabIndex(value);
        QFAIL("no error raised");
    } catch (const folioman::Error &e) {
        QCOMPARE(e.text(), QStringLiteral("标签索引超界"));
    }
    QCOMPARE(s->TabIndex(), 1);
    QVERIFY(s->Tabs()[1]->Selected());
    QCOMPARE(rec.take(), QStringList());
}

void TestTabSet::removeTab_data()
{
    QTest::addColumn<QStringList>("tabs");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("remove");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("tabIndex");
    QTest::addColumn<QString>("active");

    // The index first steps back through the setter, then moves on to the follower.
    QTest::newRow("selected middle") << QStringList{"A", "B", "C"} << 1 << 1
                                     << QStringList{"Active(A)", "Selected(A,0)", "Active(C)", "Selected(C,0)"}
                                     << 1 << "C";
    QTest::newRow("selected last") << QStringList{"A", "B", "C"} << 2 << 2
                                   << QStringList{"Active(B)", "Selected(B,0)", "Active(B)", "Selected(B,0)"}
                                   << 1 << "B";
    QTest::newRow("selected first") << QStringList{"A", "B", "C"} << 0 << 0
                                    << QStringList{"Active(B)", "Selected(B,0)"} << 0 << "B";
    QTest::newRow("only tab") << QStringList{"A"} << 0 << 0 << QStringList{} << -1 << "";
    QTest::newRow("before selected") << QStringList{"A", "B", "C"} << 2 << 0
                                     << QStringList{"Active(C)", "Selected(C,0)"} << 1 << "C";
    QTest::newRow("after selected") << QStringList{"A", "B", "C"} << 0 << 2 << QStringList{} << 0 << "A";
    QTest::newRow("none selected") << QStringList{"A", "B", "C"} << -1 << 1 << QStringList{} << -1 << "";
}

void TestTabSet::removeTab()
{
    QFETCH(QStringList, tabs);
    QFETCH(int, selected);
    QFETCH(int, remove);
    QFETCH(QStringList, events);
    QFETCH(int, tabIndex);
    QFETCH(QString, active);

    auto s = makeStrip(tabs);
    s->SetTabIndex(selected);
    Recorder rec(*s);
    QCOMPARE(s->RemoveTab(s->Tabs()[remove]), remove);
    QCOMPARE(rec.take(), events);
    QCOMPARE(s->TabIndex(), tabIndex);
    QCOMPARE(s->GetActiveTab() ? s->GetActiveTab()->Caption() : QString(), active);
    if (s->GetActiveTab())
        QVERIFY(s->GetActiveTab()->Selected());
    QCOMPARE(s->Tabs().Count(), tabs.size() - 1);

    TIceTab stranger(nullptr);
    QCOMPARE(s->RemoveTab(&stranger), -1);
    QCOMPARE(s->RemoveTab(nullptr), -1);
}

void TestTabSet::fixedWidths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("showNewTab");
    QTest::addColumn<QList<int>>("lefts");
    QTest::addColumn<QList<int>>("widths");
    // Each tab is 85 + 2 x 16 wide and the next one starts 16 - 8 px before its end.
    QTest::newRow("600 with new-tab button") << 600 << true << QList<int>{5, 114, 223, 332, 0, 0}
                                             << QList<int>{117, 117, 117, 117, 0, 0};
    QTest::newRow("700 without") << 700 << false << QList<int>{5, 114, 223, 332, 441, 0}
                                 << QList<int>{117, 117, 117, 117, 117, 0};
}

void TestTabSet::fixedWidths()
{
    QFETCH(int, width);
    QFETCH(bool, showNewTab);
    QFETCH(QList<int>, lefts);
    QFETCH(QList<int>, widths);
    auto s = makeStrip({"甲", "档案管理系统", "C", "D", "E", "F"}, width);
    s->SetAutoTabWidth(false);
    s->SetShowNewTab(showNewTab);
    paint(*s);
    QList<int> l, w;
    for (int i = 0; i < s->Tabs().Count(); ++i) {
        l << s->Tabs()[i]->Left();
        w << s->Tabs()[i]->Width();
    }
    QCOMPARE(l, lefts);
    QCOMPARE(w, widths);
    QCOMPARE(s->VisibleCount(), int(std::count_if(widths.begin(), widths.end(), [](int v) { return v > 0; })));
}

void TestTabSet::automaticWidths_data()
{
    // Expected width of the first tab: caption width + extra, then between low and high.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("closeCross");
    QTest::addColumn<int>("minWidth");
    QTest::addColumn<int>("maxWidth");
    QTest::addColumn<int>("extra");
    QTest::addColumn<int>("low");
    QTest::addColumn<int>("high");
    QTest::addColumn<bool>("image");
    const QString longCaption = QString(30, QChar(0x6863));
    QTest::newRow("short caption gets MinTabWidth") << "甲" << true << 60 << 220 << 40 << 60 << 60 << false;
    QTest::newRow("caption with cross") << "档案管理系统" << true << 60 << 220 << 40 << 61 << 251 << false;
    QTest::newRow("caption without cross") << "档案管理系统" << false << 60 << 220 << 33 << 61 << 251 << false;
    QTest::newRow("long caption capped") << longCaption << true << 60 << 220 << 40 << 252 << 252 << false;
    QTest::newRow("no minimum: edges and cross") << "" << true << 0 << 220 << 40 << 42 << 42 << false;
    QTest::newRow("no minimum, no cross") << "" << false << 0 << 220 << 33 << 33 << 33 << false;
    // Without MaxTabWidth the cap is the strip's share per tab (521 / 2) plus one edge.
    QTest::newRow("no maximum: share of the strip") << longCaption << true << 60 << 0 << 40 << 276 << 276 << false;
    QTest::newRow("16 px image") << "档案管理系统" << true << 60 << 220 << 60 << 81 << 251 << true;
}

void TestTabSet::automaticWidths()
{
    QFETCH(QString, caption);
    QFETCH(bool, closeCross);
    QFETCH(int, minWidth);
    QFETCH(int, maxWidth);
    QFETCH(int, extra);
    QFETCH(int, low);
    QFETCH(int, high);
    QFETCH(bool, image);

    auto s = makeStrip({caption, caption});
    if (image) {
        QPixmap pm(16, 16);
        pm.fill(Qt::blue);
        s->SetImages({pm});
        s->Tabs()[0]->SetImageIndex(0);
    }
    s->SetShowCloseBtn(closeCross);
    s->SetMinTabWidth(minWidth);
    s->SetMaxTabWidth(maxWidth);
    paint(*s);
    const int tw = textWidth(*s, caption);
    const int expected = qBound(low, tw + extra, high);
    if (low < high)
        QVERIFY2(tw + extra > low && tw + extra < high, "caption does not exercise the measured width");
    const TIceTab *first = s->Tabs()[0];
    QCOMPARE(first->Left(), 5);
    QCOMPARE(first->Width(), expected);
    if (s->Tabs()[1]->LaidOut())
        QCOMPARE(s->Tabs()[1]->Left(), 5 + expected - 8);
}

// A selected tab drawn in a wider font than the plain one: the tab is as wide as its caption
// in that font, so the caption ends before the cross, and no glyph is painted under it.
void TestTabSet::selectedCaptionKeepsClearOfTheCross()
{
    auto s = makeStrip({"备份与恢复", "档案类目管理"});
    s->SetShowCloseBtn(true);
    s->SetMinTabWidth(0);
    s->SetMaxTabWidth(400);
    TIceFont wide = s->SelectedFont();
    wide.Font.setPixelSize(22);
    wide.Font.setBold(true);
    wide.Color = Qt::black;
    s->SetSelectedFont(wide);
    TIceTab *tab = s->Tabs()[0];
    s->SelectTab(tab);
    paint(*s);
    const int captionWidth = qRound(QFontMetricsF(wide.Font).horizontalAdvance(tab->Caption()));
    QCOMPARE(tab->Width(), captionWidth + 2 * s->EdgeWidth() + 8);
    QVERIFY(s->Tabs()[1]->Width() < tab->Width()); // the plain tab keeps the plain measure

    // With the caption drawn in black, no black pixel lies in the column just left of the cross.
    const QImage image = paint(*s);
    const int crossLeft = tab->Left() + tab->Width() - s->EdgeWidth() - 7;
    for (int y = 0; y < image.height(); ++y)
        QVERIFY2(image.pixelColor(crossLeft - 1, y) != QColor(Qt::black), qPrintable(QString::number(y)));
}

void TestTabSet::tabWiderThanStripIsClipped()
{
    auto s = makeStrip({"A", "B", "C"}, 300);
    s->SetAutoTabWidth(false);
    s->SetTabWidth(400);
    paint(*s);
    // Room for tabs: 300 - 37 - (16 + 10) - 16 = 221.
    QCOMPARE(s->VisibleCount(), 1);
    QCOMPARE(s->Tabs()[0]->Left(), 5);
    QCOMPARE(s->Tabs()[0]->Width(), 216);
    QVERIFY(!s->Tabs()[1]->LaidOut());

    s->MakeTabVisible(s->Tabs()[2]);
    QCOMPARE(s->FirstVisible(), 2);
    QCOMPARE(s->Tabs()[2]->Width(), 216);
    QVERIFY(!s->Tabs()[0]->LaidOut());
    s->MakeTabVisible(s->Tabs()[0]);
    QCOMPARE(s->FirstVisible(), 0);
}

void TestTabSet::scrollArrows()
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("页%1").arg(i);
    auto s = makeStrip(names);
    s->SetAutoTabWidth(false);
    QVERIFY(showStrip(*s));
    Recorder rec(*s);

    // Arrow area of a 600 x 32 strip: left 562, top 7.
    const QRect leftBox(QPoint(564, 9), QPoint(582, 27));
    const QRect rightBox(QPoint(582, 9), QPoint(600, 27));
    QImage img = paint(*s);
    QCOMPARE(s->VisibleCount(), 4);
    QVERIFY(hasColour(img, rightBox, Qt::red));
    QVERIFY(!hasColour(img, leftBox, Qt::red));

    mouse(*s, QEvent::MouseButtonPress, rightBox.center());
    QVERIFY(hasColour(paint(*s), rightBox, Qt::yellow)); // pressed
    mouse(*s, QEvent::MouseButtonRelease, rightBox.center());
    QCOMPARE(rec.take(), QStringList{"Scroll(2)"});
    QCOMPARE(s->FirstVisible(), 1);
    img = paint(*s);
    QVERIFY(hasColour(img, leftBox, Qt::red));
    QVERIFY(!hasColour(img, rightBox, Qt::yellow));
    QCOMPARE(s->TabAt(10, 20), s->Tabs()[1]);
    QVERIFY(!s->Tabs()[0]->LaidOut());

    // A release away from the arrow still scrolls once.
    mouse(*s, QEvent::MouseButtonPress, leftBox.center());
    mouse(*s, QEvent::MouseButtonRelease, QPoint(300, 2));
    QCOMPARE(rec.take(), QStringList{"Scroll(1)"});
    QCOMPARE(s->FirstVisible(), 0);
    QVERIFY(!hasColour(paint(*s), leftBox, Qt::red));

    // Scrolling right stops when the last tab shows; then the right arrow is gone.
    for (int i = 0; i < 8; ++i) {
        mouse(*s, QEvent::MouseButtonPress, rightBox.center());
        mouse(*s, QEvent::MouseButtonRelease, rightBox.center());
        paint(*s);
    }
    QCOMPARE(s->FirstVisible(), 6);
    QCOMPARE(rec.take().size(), 6);
    QVERIFY(!hasColour(paint(*s), rightBox, Qt::red));
    QVERIFY(s->Tabs()[9]->LaidOut());
}

void TestTabSet::tabIndexScrollsHiddenTabIntoView()
{
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("页%1").arg(i);
    auto s = makeStrip(names);
    s->SetAutoTabWidth(false);
    paint(*s);
    QVERIFY(!s->Tabs()[8]->LaidOut());
    s->SetTabIndex(8);
    QCOMPARE(s->FirstVisible(), 5);
    QVERIFY(s->Tabs()[8]->LaidOut());
    s->SetTabIndex(1);
    QCOMPARE(s->FirstVisible(), 1);
}

void TestTabSet::newTabButton()
{
    auto s = makeStrip({"A", "B"});
    s->SetAutoTabWidth(false);
    Recorder rec(*s);
    paint(*s);
    const TIceTab *last = s->Tabs()[1];
    QCOMPARE(s->NewTabButtonRect(), QRect(last->Left() + last->Width(), 10, 30, 18));
    const QPoint inside = s->NewTabButtonRect().center() + QPoint(4, 0);
    mouse(*s, QEvent::MouseButtonPress, inside);
    mouse(*s, QEvent::MouseButtonRelease, inside);
    QCOMPARE(rec.take(), QStringList{"New"});

    s->SetShowNewTab(false);
    paint(*s);
    mouse(*s, QEvent::MouseButtonPress, inside);
    mouse(*s, QEvent::MouseButtonRelease, inside);
    QCOMPARE(rec.take(), QStringList());
}

void TestTabSet::closeCrossHitBox_data()
{
    // Offsets from (tab right - EdgeWidth, band top); the box spans x -9..+2 and y 8..18.
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("inside");
    QTest::newRow("left edge") << -9 << 8 << true;
    QTest::newRow("left of it") << -10 << 8 << false;
    QTest::newRow("right edge") << 2 << 18 << true;
    QTest::newRow("right of it") << 3 << 12 << false;
    QTest::newRow("above") << -4 << 7 << false;
    QTest::newRow("below") << -4 << 19 << false;
    QTest::newRow("centre") << -4 << 13 << true;
}

void TestTabSet::closeCrossHitBox()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(bool, inside);
    auto s = makeStrip({"A", "档案管理", "C"});
    paint(*s);
    TIceTab *tab = s->Tabs()[1];
    const int x = tab->Left() + tab->Width() - s->EdgeWidth() + dx;
    const int y = s->height() - s->TabHeight() + dy;
    QCOMPARE(s->InCloseButton(tab, x, y), inside);
    tab->SetShowCloseBtn(false);
    QVERIFY(!s->InCloseButton(tab, x, y));
    tab->SetShowCloseBtn(true);
    s->SetShowCloseBtn(false);
    QVERIFY(!s->InCloseButton(tab, x, y));
}

void TestTabSet::hotCrossAndHint()
{
    auto s = makeStrip({"A", "档案管理"});
    QVERIFY(showStrip(*s));
    paint(*s);
    const TIceTab *tab = s->Tabs()[1];
    const int right = tab->Left() + tab->Width() - s->EdgeWidth();
    const QRect crossBox(QPoint(right - 7, 14), QPoint(right, 24));
    QVERIFY(!hasColour(paint(*s), crossBox, Qt::red));
    mouse(*s, QEvent::MouseMove, crossOf(*s, tab), Qt::NoButton);
    QVERIFY(hasColour(paint(*s), crossBox, Qt::red));
    mouse(*s, QEvent::MouseMove, bodyOf(*s, tab), Qt::NoButton);
    QVERIFY(!hasColour(paint(*s), crossBox, Qt::red));

    QHelpEvent help(QEvent::ToolTip, bodyOf(*s, tab), s->mapToGlobal(bodyOf(*s, tab)));
    QApplication::sendEvent(s.get(), &help);
    QCOMPARE(QToolTip::text(), QStringLiteral("档案管理"));
}

void TestTabSet::closeByMouse_data()
{
    // Where the press and the release happen: tab index, on its cross or its body.
    QTest::addColumn<int>("pressTab");
    QTest::addColumn<bool>("pressCross");
    QTest::addColumn<int>("releaseTab");
    QTest::addColumn<bool>("releaseCross");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("closes");
    QTest::newRow("left on one cross") << 1 << true << 1 << true << int(Qt::LeftButton) << true;
    QTest::newRow("released on another cross") << 0 << true << 1 << true << int(Qt::LeftButton) << false;
    QTest::newRow("pressed on the body") << 1 << false << 1 << true << int(Qt::LeftButton) << false;
    QTest::newRow("released off the cross") << 1 << true << 1 << false << int(Qt::LeftButton) << false;
    QTest::newRow("right button") << 1 << true << 1 << true << int(Qt::RightButton) << false;
}

void TestTabSet::closeByMouse()
{
    QFETCH(int, pressTab);
    QFETCH(bool, pressCross);
    QFETCH(int, releaseTab);
    QFETCH(bool, releaseCross);
    QFETCH(int, button);
    QFETCH(bool, closes);

    auto s = makeStrip({"A", "B", "C"});
    QVERIFY(showStrip(*s));
    s->SetTabIndex(1);
    paint(*s);
    Recorder rec(*s);
    const auto at = [&](int i, bool cross) {
        return cross ? crossOf(*s, s->Tabs()[i]) : bodyOf(*s, s->Tabs()[i]);
    };
    const QPoint press = at(pressTab, pressCross);
    const QPoint release = at(releaseTab, releaseCross);
    mouse(*s, QEvent::MouseButtonPress, press, Qt::MouseButton(button));
    if (pressCross) // a press on a cross selects nothing
        QCOMPARE(rec.events, QStringList());
    mouse(*s, QEvent::MouseButtonRelease, release, Qt::MouseButton(button));
    if (closes) {
        QCOMPARE(rec.take(), QStringList({"Close(B)", "Active(A)", "Selected(A,0)", "Active(C)",
                                          "Selected(C,0)"}));
        QCOMPARE(captions(*s), QStringList({"A", "C"}));
        QCOMPARE(s->GetActiveTab()->Caption(), QStringLiteral("C"));
    } else {
        QVERIFY(!rec.events.contains("Close(B)") && !rec.events.contains("Close(A)"));
        QCOMPARE(captions(*s), QStringList({"A", "B", "C"}));
    }
}

void TestTabSet::laterSelectionFiresEventsAfterClick_data()
{
    QTest::addColumn<QString>("click");
    QTest::newRow("after closing by the cross") << "close";
    QTest::newRow("after a cross press released elsewhere") << "cross-away";
    QTest::newRow("after dragging a tab") << "drag";
}

void TestTabSet::laterSelectionFiresEventsAfterClick()
{
    QFETCH(QString, click);
    auto s = makeStrip({"A", "B", "C", "D"});
    QVERIFY(showStrip(*s));
    s->SetTabIndex(0);
    paint(*s);
    if (click == "close") {
        mouse(*s, QEvent::MouseButtonPress, crossOf(*s, s->Tabs()[3]));
        mouse(*s, QEvent::MouseButtonRelease, crossOf(*s, s->Tabs()[3]));
        QCOMPARE(s->Tabs().Count(), 3);
    } else if (click == "cross-away") {
        mouse(*s, QEvent::MouseButtonPress, crossOf(*s, s->Tabs()[3]));
        mouse(*s, QEvent::MouseButtonRelease, QPoint(300, 1));
    } else {
        mouse(*s, QEvent::MouseButtonPress, bodyOf(*s, s->Tabs()[3]));
        dragTo(s.get(), bodyOf(*s, s->Tabs()[2]));
        mouse(*s, QEvent::MouseButtonRelease, bodyOf(*s, s->Tabs()[2]));
        QCOMPARE(captions(*s), QStringList({"A", "B", "D", "C"}));
    }
    Recorder rec(*s);
    s->Tabs()[1]->SetSelected(true);
    QCOMPARE(rec.take(), QStringList({"Selected(B,1)", "Active(B)"}));
}

void TestTabSet::dragReorders()
{
    auto s = makeStrip({"A", "B", "C", "D"});
    QVERIFY(showStrip(*s));
    paint(*s);
    Recorder rec(*s);
    const QPoint onA = bodyOf(*s, s->Tabs()[0]);
    const QPoint onC = bodyOf(*s, s->Tabs()[2]);
    mouse(*s, QEvent::MouseButtonPress, onC);
    QCOMPARE(rec.take(), QStringList({"Selected(C,1)", "Active(C)"}));

    // The drop marker inverts the pixels at the left of the tab under the mouse.
    const QPoint markerPixel(s->Tabs()[0]->Left() + 3, 1);
    const QRgb before = paint(*s).pixel(markerPixel);
    dragTo(s.get(), onC + QPoint(2, 0)); // within the drag distance: not a drag yet
    dragTo(s.get(), onA);
    QCOMPARE(paint(*s).pixel(markerPixel) & 0xFFFFFF, ~before & 0xFFFFFF);
    mouse(*s, QEvent::MouseButtonRelease, onA);

    QCOMPARE(captions(*s), QStringList({"C", "A", "B", "D"}));
    QCOMPARE(s->TabIndex(), 0);
    QVERIFY(s->Tabs()[0]->Selected());
    QCOMPARE(rec.take(), QStringList()); // no OnTabActive for a moved tab
    QCOMPARE(paint(*s).pixel(markerPixel), before);

    // Dropped where it was picked up: nothing moves.
    mouse(*s, QEvent::MouseButtonPress, onA);
    dragTo(s.get(), onA + QPoint(20, 0));
    mouse(*s, QEvent::MouseButtonRelease, onA + QPoint(20, 0));
    QCOMPARE(captions(*s), QStringList({"C", "A", "B", "D"}));
}

void TestTabSet::dragNeedsCanDragTabs()
{
    auto s = makeStrip({"A", "B", "C"});
    s->SetCanDragTabs(false);
    QVERIFY(showStrip(*s));
    paint(*s);
    mouse(*s, QEvent::MouseButtonPress, bodyOf(*s, s->Tabs()[2]));
    dragTo(s.get(), bodyOf(*s, s->Tabs()[0]));
    mouse(*s, QEvent::MouseButtonRelease, bodyOf(*s, s->Tabs()[0]));
    QCOMPARE(captions(*s), QStringList({"A", "B", "C"}));
    QCOMPARE(s->TabIndex(), 2);
}

void TestTabSet::doubleClickAndContextMenu()
{
    auto s = makeStrip({"A", "B"});
    QVERIFY(showStrip(*s));
    paint(*s);
    Recorder rec(*s);
    const QPoint onB = bodyOf(*s, s->Tabs()[1]);
    mouse(*s, QEvent::MouseButtonDblClick, onB);
    QCOMPARE(rec.take(), QStringList({"Selected(B,1)", "Active(B)", "DblClick(B)"}));
    mouse(*s, QEvent::MouseButtonDblClick, QPoint(300, 1));
    QCOMPARE(rec.take(), QStringList());

    QContextMenuEvent onTab(QContextMenuEvent::Mouse, onB, s->mapToGlobal(onB));
    QApplication::sendEvent(s.get(), &onTab);
    QContextMenuEvent offTab(QContextMenuEvent::Mouse, QPoint(300, 1), s->mapToGlobal(QPoint(300, 1)));
    QApplication::sendEvent(s.get(), &offTab);
    QCOMPARE(rec.take(), QStringList({"Popup(B)", "Popup(-)"}));
}

FOLIOMAN_TEST_GUI_MAIN(TestTabSet)
#include "tst_tabset.moc"
